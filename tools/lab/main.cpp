/*
 * Passes the arguments after the program name to RunLab, with a terminal pointer only when
 * standard error is one.
 */
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "lab.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::ostream* terminal = isatty(STDERR_FILENO) ? &std::cerr : nullptr;
  return sysid::lab::RunLab(args, std::filesystem::current_path(), std::cout, std::cerr, terminal);
}
