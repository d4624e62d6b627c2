/*
 * Hands the command line, help text and RunCorvath to ConsoleMain.
 */
#include "console.h"
#include "corvath.h"

int main(int argc, char** argv) {
  return sysid::ConsoleMain(argc, argv, sysid::corvath::kCorvathHelp, sysid::corvath::RunCorvath);
}
