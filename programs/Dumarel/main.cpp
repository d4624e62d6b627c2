#include "console.h"
#include "dumarel.h"

int main(int argc, char** argv) {
  return sysid::ConsoleMain(argc, argv, sysid::kDumarelHelp, sysid::RunDumarel);
}
