// File: equation_error.h
//
// The simulation of an equation-error plant, as the dialog programs drive
// theirs:
//
//   y(k) = -a1 y(k-1) - ... - an y(k-n) + b1 u(k-1) + ... + bm u(k-m)
//          + e(k) + c1 e(k-1) + ... + cl e(k-l),
//
// the terms summed left to right in this order, each only when its time is
// not negative (values before time 0 count as 0 and add nothing).

#ifndef SYSID_KIT_EQUATION_ERROR_H_
#define SYSID_KIT_EQUATION_ERROR_H_

#include <vector>

namespace sysid {

// The coefficients a1 .. an, b1 .. bm and c1 .. cl (each list may be empty).
struct EquationErrorPlant {
  std::vector<double> a, b, c;
};

// y(0) .. y(N-1) for the input u and the noise e, N = e.size(); u holds at
// least N values.
[[nodiscard]] std::vector<double> SimulateEquationError(const EquationErrorPlant& plant,
                                                        const std::vector<double>& u,
                                                        const std::vector<double>& e);

}  // namespace sysid

#endif  // SYSID_KIT_EQUATION_ERROR_H_
