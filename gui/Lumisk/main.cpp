#include <filesystem>
#include <iostream>

#include "lumisk_cli.h"

int main(int argc, char** argv) {
  return sysid::RunLumisk({argv + 1, argv + argc}, std::filesystem::current_path(), std::cout,
                          std::cerr);
}
