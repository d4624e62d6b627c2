/*
 * Hands the arguments after the program name to RunFit and returns its status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "fit.h"

int main(int argc, char** argv) {
  return sysid::fit::RunFit({argv + 1, argv + argc}, std::cout, std::cerr);
}
