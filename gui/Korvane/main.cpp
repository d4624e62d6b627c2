#include <memory>

#include "korvane_cli.h"
#include "korvane_dlg.h"
#include "windowless.h"

int main(int argc, char** argv) {
  return sysid::gui::DialogProgramMain(
      argc, argv, "Korvane",
      [](const std::filesystem::path& dir) {
        return std::make_unique<sysid::korvane::KorvaneDlg>(dir);
      },
      sysid::korvane::RunKorvaneCommand);
}
