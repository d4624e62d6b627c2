// File: residual_tests.h
//
// Whether the prediction errors of a model look like white noise that the
// input does not explain: their autocorrelation, their cross-correlation
// with the input, each against its band, and the Ljung-Box portmanteau test.
//
// Correlations are of the mean-removed series, normalised so that a series
// with itself at lag 0 gives 1:
//   r_ee(k) = sum_t e(t) e(t+k) / sum_t e(t)^2,
//   r_eu(k) = sum_t e(t+k) u(t) / sqrt(sum e^2 sum u^2),
// so a positive lag k in r_eu looks at errors k samples after the input: a
// model that misses part of the input's effect shows there. For white errors
// independent of the input each r is about normal with standard deviation
// 1/sqrt(N), so a band of 2.58/sqrt(N) holds 99 percent of the lags.

#ifndef SYSID_KIT_RESIDUAL_TESTS_H_
#define SYSID_KIT_RESIDUAL_TESTS_H_

#include <vector>

namespace sysid {

// The 99 percent point of the normal distribution, two-sided.
inline constexpr double kNormal99 = 2.58;
// The lags of the suite's residual tests: 0 .. 25, and -25 .. 25 with the input.
inline constexpr int kResidualLags = 25;

// A correlation over the lags first_lag .. first_lag + values.size() - 1.
struct CorrelationTest {
  int first_lag = 0;
  std::vector<double> values;
  double band = 0.0;  // z / sqrt(N)
  int outside = 0;    // lags with |r| > band (lag 0 of an autocorrelation not counted)
  int tested = 0;     // lags counted
};

// r_ee(0) .. r_ee(max_lag) of `e`.
[[nodiscard]] CorrelationTest AutocorrelationTest(const std::vector<double>& e,
                                                  int max_lag = kResidualLags,
                                                  double z = kNormal99);

// r_eu(-max_lag) .. r_eu(max_lag) of `e` and `u` (the first e.size() values of u).
[[nodiscard]] CorrelationTest CrossCorrelationTest(const std::vector<double>& e,
                                                   const std::vector<double>& u,
                                                   int max_lag = kResidualLags,
                                                   double z = kNormal99);

// Q = N (N + 2) sum_{k=1..h} r_ee(k)^2 / (N - k), which for white errors is
// about chi-square with h - fitted degrees of freedom (fitted: the number of
// estimated noise-model parameters), and the probability of a larger Q.
struct PortmanteauTest {
  double statistic = 0.0;
  int degrees_of_freedom = 0;
  double p_value = 0.0;
};
[[nodiscard]] PortmanteauTest LjungBox(const std::vector<double>& e, int lags = kResidualLags,
                                       int fitted = 0);

// Lags outside a 99 percent band beyond chance: more than one in twenty of
// those tested (and more than one).
[[nodiscard]] bool TooManyOutside(const CorrelationTest& test);

// The verdict on a model's prediction errors: white and uncorrelated with
// the input when neither correlation has too many lags outside its band and
// the Ljung-Box p is at least 0.01.
[[nodiscard]] bool ResidualsWhite(const CorrelationTest& autocorrelation,
                                  const CorrelationTest& cross_correlation,
                                  const PortmanteauTest& ljung_box);

// P(X > x) for X chi-square with `dof` degrees of freedom (dof >= 1).
[[nodiscard]] double ChiSquareUpperTail(double x, int dof);

}  // namespace sysid

#endif  // SYSID_KIT_RESIDUAL_TESTS_H_
