// Hollane: multi-step least squares over 851 samples, six plant parameters
// (the configuration kHollane of programs/Fenoval/multi_step.h).
#include "console.h"
#include "multi_step.h"

int main(int argc, char** argv) {
  return sysid::ConsoleMain(argc, argv, sysid::fenoval::kHollaneHelp, sysid::fenoval::RunHollane);
}
