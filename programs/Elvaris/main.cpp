/*
 * Entry point that passes Elvaris's help text and run function to ConsoleMain.
 */
#include "console.h"
#include "elvaris.h"

int main(int argc, char** argv) {
  return sysid::ConsoleMain(argc, argv, sysid::elvaris::kElvarisHelp, sysid::elvaris::RunElvaris);
}
