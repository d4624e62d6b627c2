/*
 * Builds the input by cycling through one M-sequence period of 1023 values, so u[1023] equals
 * u[0].
 */
#include "lab_input.h"

#include "signal_generators.h"

namespace sysid::lab {

std::vector<double> LabInput(int length) {
  const std::vector<int> period = MSequenceValues(10);
  std::vector<double> u(length);
  for (int k = 0; k < length; ++k) u[k] = period[k % period.size()];
  return u;
}

}  // namespace sysid::lab
