// Fenoval: multi-step least squares over 651 samples, five plant parameters
// (the configuration kFenoval of multi_step.h).
#include "console.h"
#include "multi_step.h"

int main(int argc, char** argv) {
  return sysid::ConsoleMain(argc, argv, sysid::fenoval::kFenovalHelp, sysid::fenoval::RunFenoval);
}
