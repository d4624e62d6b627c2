/*
 * Starts Garvent by passing its help text and run function to ConsoleMain, whose result is the
 * exit status.
 */
#include "console.h"
#include "garvent.h"

int main(int argc, char** argv) {
  return sysid::ConsoleMain(argc, argv, sysid::garvent::kGarventHelp, sysid::garvent::RunGarvent);
}
