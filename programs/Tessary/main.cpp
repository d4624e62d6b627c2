#include "console.h"
#include "tessary.h"

int main(int argc, char** argv) {
  return sysid::ConsoleMain(argc, argv, sysid::kTessaryHelp, sysid::RunTessary);
}
