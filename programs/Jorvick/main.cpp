/*
 * Runs the shared bilinear dialogue as jorvick and returns its status.
 */
#include "isvarde.h"

int main(int argc, char** argv) { return sysid::isvarde::BilinearMain(sysid::isvarde::kJorvick, argc, argv); }
