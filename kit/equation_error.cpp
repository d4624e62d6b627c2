/*
 * Computes the plant output one time step after another, each value from earlier outputs and
 * inputs and from present and past noise. The order of the additions is part of the result,
 * because floating-point sums depend on it.
 */
#include "equation_error.h"

namespace sysid {

std::vector<double> SimulateEquationError(const EquationErrorPlant& plant,
                                          const std::vector<double>& u,
                                          const std::vector<double>& e) {
  const int length = static_cast<int>(e.size());
  const int na = static_cast<int>(plant.a.size());
  const int nb = static_cast<int>(plant.b.size());
  const int nc = static_cast<int>(plant.c.size());
  std::vector<double> y(length, 0.0);
  for (int k = 0; k < length; ++k) {
    // The first term that exists starts the sum, so that no 0.0 is added in
    // front of it.
    double sum = 0.0;
    bool started = false;
    const auto add = [&](double term) {
      sum = started ? sum + term : term;
      started = true;
    };
    // The bound j <= k keeps k - j from going negative: at k = 1 only y[0] is used, however large
    // na is.
    for (int j = 1; j <= na && j <= k; ++j) add(-(plant.a[j - 1] * y[k - j]));
    for (int j = 1; j <= nb && j <= k; ++j) add(plant.b[j - 1] * u[k - j]);
    add(e[k]);
    for (int j = 1; j <= nc && j <= k; ++j) add(plant.c[j - 1] * e[k - j]);
    y[k] = sum;
  }
  return y;
}

}  // namespace sysid
