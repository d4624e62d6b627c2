#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "korvane_cli.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::error_code ec;
  const std::filesystem::path dir = std::filesystem::current_path(ec);
  if (ec) {
    std::cerr << "korvane: cannot read the working directory: " << ec.message() << '\n';
    return 1;
  }
  return sysid::RunKorvaneCommand(args, dir, std::cout, std::cerr);
}
