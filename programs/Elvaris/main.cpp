#include "console.h"
#include "elvaris.h"

int main(int argc, char** argv) {
  return sysid::ConsoleMain(argc, argv, sysid::kElvarisHelp, sysid::RunElvaris);
}
