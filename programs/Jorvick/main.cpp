#include "isvarde.h"

int main(int argc, char** argv) { return sysid::BilinearMain(sysid::kJorvick, argc, argv); }
