#include "robust_spread.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sysid::lab {
namespace {

// The median of `values`, reordered in place: the middle one, or the mean
// of the middle two.
double MedianInPlace(std::vector<double>& values) {
  const std::size_t n = values.size();
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(n / 2);
  std::nth_element(values.begin(), middle, values.end());
  if (n % 2 == 1) return *middle;
  const double below = *std::max_element(values.begin(), middle);
  return (below + *middle) / 2;
}

}  // namespace

RobustFigures Robust(std::vector<double> values) {
  if (values.empty()) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return {nan, nan, 0};
  }
  const double median = MedianInPlace(values);
  for (double& v : values) v = std::fabs(v - median);
  const double spread = kMadToStd * MedianInPlace(values);
  const int beyond = static_cast<int>(std::count_if(
      values.begin(), values.end(), [&](double d) { return d > kOutlierSpreads * spread; }));
  return {median, spread, beyond};
}

}  // namespace sysid::lab
