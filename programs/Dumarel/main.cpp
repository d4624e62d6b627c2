/*
 * Entry point that passes Dumarel's help text and run function to ConsoleMain.
 */
#include "console.h"
#include "dumarel.h"

int main(int argc, char** argv) {
  return sysid::ConsoleMain(argc, argv, sysid::dumarel::kDumarelHelp, sysid::dumarel::RunDumarel);
}
