/*
 * Hands Brevane's help text and run function to ConsoleMain and returns its status.
 */
#include "brevane.h"
#include "console.h"

int main(int argc, char** argv) {
  return sysid::ConsoleMain(argc, argv, sysid::brevane::kBrevaneHelp, sysid::brevane::RunBrevane);
}
