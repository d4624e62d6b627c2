// File: lab_input.h
//
// The input of every experiment of sysid-lab.

#ifndef SYSID_TOOLS_LAB_LAB_INPUT_H_
#define SYSID_TOOLS_LAB_LAB_INPUT_H_

#include <vector>

namespace sysid::lab {

// The M-sequence of register length 10, its period repeated to `length`
// values.
std::vector<double> LabInput(int length);

}  // namespace sysid::lab

#endif  // SYSID_TOOLS_LAB_LAB_INPUT_H_
