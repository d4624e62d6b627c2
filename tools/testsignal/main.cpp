/*
 * Hands the arguments after the program name and the working directory to RunTestSignal.
 */
#include <filesystem>
#include <iostream>

#include "testsignal.h"

int main(int argc, char** argv) {
  return sysid::testsignal::RunTestSignal({argv + 1, argv + argc}, std::filesystem::current_path(), std::cout,
                              std::cerr);
}
