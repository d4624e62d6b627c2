/*
 * Hands RunTessary and its help text to ConsoleMain, whose result becomes the exit status.
 */
#include "console.h"
#include "tessary.h"

int main(int argc, char** argv) {
  return sysid::ConsoleMain(argc, argv, sysid::tessary::kTessaryHelp, sysid::tessary::RunTessary);
}
