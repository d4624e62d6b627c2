// File: robust_spread.h
//
// Figures of a set of estimates that a few wild ones cannot move: the
// median, the robust spread 1.4826 times the median absolute deviation from
// it (the standard deviation, for normal estimates), and the number of
// estimates more than five robust spreads from the median.

#ifndef SYSID_TOOLS_LAB_ROBUST_SPREAD_H_
#define SYSID_TOOLS_LAB_ROBUST_SPREAD_H_

#include <vector>

namespace sysid::lab {

// The factor that makes the median absolute deviation of normal values their
// standard deviation: 1 / Phi^-1(3/4).
inline constexpr double kMadToStd = 1.4826;
// Estimates farther than this many robust spreads from the median are counted.
inline constexpr double kOutlierSpreads = 5.0;

struct RobustFigures {
  double median;
  double spread;  // kMadToStd times the median absolute deviation
  int beyond;     // estimates more than kOutlierSpreads spreads from the median
};

// The figures of `values` (NaN for none).
RobustFigures Robust(std::vector<double> values);

}  // namespace sysid::lab

#endif  // SYSID_TOOLS_LAB_ROBUST_SPREAD_H_
