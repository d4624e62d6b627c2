/*
 * Computes the correlation tests and the verdict drawn from them. Both correlation tests centre
 * their series, divide lagged sums by the lag-0 energy and have CountOutside compare each lag with
 * the band; LjungBox then sums the squares of the autocorrelation. A constant series has no
 * energy, so its correlations are NaN, which carries through LjungBox to a NaN p-value that
 * ResidualsWhite turns down.
 */
#include "residual_tests.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <boost/math/special_functions/gamma.hpp>

namespace sysid {
namespace {

// Uses the first n values only; n must be above 0 and at most x.size(), which the callers check
// first.
std::vector<double> MeanRemoved(const std::vector<double>& x, std::size_t n) {
  double mean = 0.0;
  for (std::size_t t = 0; t < n; ++t) mean += x[t];
  mean /= static_cast<double>(n);
  std::vector<double> centred(n);
  for (std::size_t t = 0; t < n; ++t) centred[t] = x[t] - mean;
  return centred;
}

double SumOfSquares(const std::vector<double>& x) {
  double sum = 0.0;
  for (double value : x) sum += value * value;
  return sum;
}

// sum_t a(t + lag) b(t) over the t where both exist.
double LaggedProduct(const std::vector<double>& a, const std::vector<double>& b, int lag) {
  // b must be at least as long as a. Lag -2 starts at t = 2 with a[0] b[2]; lag 2 ends at t = n -
  // 3.
  const int n = static_cast<int>(a.size());
  double sum = 0.0;
  for (int t = std::max(0, -lag); t < n && t + lag < n; ++t) sum += a[t + lag] * b[t];
  return sum;
}

void CountOutside(CorrelationTest& test, int skip_lag) {
  for (std::size_t i = 0; i < test.values.size(); ++i) {
    if (test.first_lag + static_cast<int>(i) == skip_lag) continue;
    ++test.tested;
    // A NaN compares false, so it counts as tested but not as outside.
    if (std::abs(test.values[i]) > test.band) ++test.outside;
  }
}

}  // namespace

CorrelationTest AutocorrelationTest(const std::vector<double>& e, int max_lag, double z) {
  CorrelationTest test;
  if (e.empty()) return test;
  const std::vector<double> c = MeanRemoved(e, e.size());
  const double energy = SumOfSquares(c);
  test.band = z / std::sqrt(static_cast<double>(c.size()));
  for (int lag = 0; lag <= max_lag; ++lag) {
    test.values.push_back(energy > 0.0 ? LaggedProduct(c, c, lag) / energy
                                       : std::numeric_limits<double>::quiet_NaN());
  }
  // Lag 0 is 1 by construction and would say nothing about whiteness.
  CountOutside(test, 0);
  return test;
}

CorrelationTest CrossCorrelationTest(const std::vector<double>& e, const std::vector<double>& u,
                                     int max_lag, double z) {
  CorrelationTest test;
  test.first_lag = -max_lag;
  if (e.empty() || u.size() < e.size()) return test;
  const std::vector<double> ce = MeanRemoved(e, e.size());
  const std::vector<double> cu = MeanRemoved(u, e.size());
  const double scale = std::sqrt(SumOfSquares(ce) * SumOfSquares(cu));
  test.band = z / std::sqrt(static_cast<double>(ce.size()));
  for (int lag = -max_lag; lag <= max_lag; ++lag) {
    test.values.push_back(scale > 0.0 ? LaggedProduct(ce, cu, lag) / scale
                                      : std::numeric_limits<double>::quiet_NaN());
  }
  // No lag equals the smallest int, so all are counted, lag 0 too.
  CountOutside(test, std::numeric_limits<int>::min());
  return test;
}

PortmanteauTest LjungBox(const std::vector<double>& e, int lags, int fitted) {
  PortmanteauTest test;
  const double n = static_cast<double>(e.size());
  const CorrelationTest r = AutocorrelationTest(e, lags);
  // With n <= lags the sum reaches k = n, where 0 / 0 makes the statistic NaN, and p with it.
  for (int k = 1; k <= lags && k < static_cast<int>(r.values.size()); ++k) {
    test.statistic += r.values[k] * r.values[k] / (n - k);
  }
  test.statistic *= n * (n + 2.0);
  test.degrees_of_freedom = lags - fitted;
  test.p_value = test.degrees_of_freedom >= 1 && std::isfinite(test.statistic)
                     ? ChiSquareUpperTail(test.statistic, test.degrees_of_freedom)
                     : std::numeric_limits<double>::quiet_NaN();
  return test;
}

double ChiSquareUpperTail(double x, int dof) {
  if (x <= 0.0) return 1.0;
  // Chi-square is a gamma distribution of shape dof / 2 and scale 2, hence both halves.
  return boost::math::gamma_q(0.5 * dof, 0.5 * x);
}

bool TooManyOutside(const CorrelationTest& test) {
  // Integer division: 25 lags allow 1 outside, 51 allow 2.
  return test.outside > std::max(1, test.tested / 20);
}

bool ResidualsWhite(const CorrelationTest& autocorrelation, const CorrelationTest& cross_correlation,
                    const PortmanteauTest& ljung_box) {
  return !TooManyOutside(autocorrelation) && !TooManyOutside(cross_correlation) &&
         ljung_box.p_value >= 0.01;
}

}  // namespace sysid
