#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "dialog_application.h"
#include "korvane_cli.h"
#include "korvane_dlg.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::error_code ec;
  const std::filesystem::path dir = std::filesystem::current_path(ec);
  if (ec) {
    std::cerr << "korvane: cannot read the working directory: " << ec.message() << '\n';
    return 1;
  }
  if (args.empty()) {
    return sysid::gui::RunDialogApplication(argc, argv, "Korvane", [&dir] {
      return std::make_unique<sysid::korvane::KorvaneDlg>(dir);
    });
  }
  return sysid::korvane::RunKorvaneCommand(args, dir, std::cout, std::cerr);
}
