// File: dumarel.h
//
// Dumarel: recursive least squares with a forgetting factor, tracking a
// first-order plant whose parameters change abruptly.
//
// Plant  y(k) = -a y(k-1) + b u(k-1) + v(k), y(0) = v(0), with
//        (a, b) = (0.8, 0.5) for k = 1 .. 299 and (0.6, 0.3) from k = 300 on.
// Method 900 steps of recursive least squares, forgetting factor 0.99, from
//        theta = (0, 0) and P = 10^6 I, on the targets y(2) .. y(901).
//
// Reads  "m.txt"          input u, a signal file of at least 1000 numbers
//        "whitenoise.txt" noise v, a signal file of at least 1000 numbers
// Writes "递推结果.txt"    900 lines "%lf    %lf    \n": a and b after each step
// Prints the final estimates and their errors against (0.6, 0.3):
//        0.600123   0.299876   \n误差:\n0.000123   -0.000124   (no line end)

#ifndef SYSID_PROGRAMS_DUMAREL_DUMAREL_H_
#define SYSID_PROGRAMS_DUMAREL_DUMAREL_H_

#include <array>
#include <filesystem>
#include <iosfwd>
#include <span>
#include <vector>

#include "small_matrix.h"

namespace sysid::dumarel {

// The plant's true (a, b): kTrueParametersBeforeSwitch for samples
// k = 1 .. kSwitchSample - 1, kTrueParametersAfterSwitch from kSwitchSample on.
struct DumarelParameters {
  double a;
  double b;
};
inline constexpr DumarelParameters kTrueParametersBeforeSwitch = {0.8, 0.5};
inline constexpr DumarelParameters kTrueParametersAfterSwitch = {0.6, 0.3};
inline constexpr int kSwitchSample = 300;
// Steps of the recursion; step i (from 1) has the target y(i + 1) and writes
// line i of "递推结果.txt".
inline constexpr int kDumarelSteps = 900;

// Dumarel's forgetting factor.
inline constexpr double kDumarelForgettingFactor = 0.99;

// The switching plant y(k) = -a y(k-1) + b u(k-1) + v(k), y(0) = v(0), with
// kTrueParametersBeforeSwitch for k < switch_sample and
// kTrueParametersAfterSwitch from switch_sample on; as many samples as v holds
// (u holds at least as many).
[[nodiscard]] std::vector<double> SimulateSwitchingPlant(std::span<const double> u,
                                                         std::span<const double> v,
                                                         int switch_sample = kSwitchSample);

// Settings of the forgetting-factor recursion: the factor lambda, in (0, 1],
// and the start values theta(0) and P(0) = p0 I.
struct ForgettingFactorSettings {
  double lambda = kDumarelForgettingFactor;
  std::array<double, 2> theta0 = {0.0, 0.0};
  double p0 = 1000.0 * 1000.0;
};

// One step of recursive least squares with forgetting factor lambda for a
// model of N parameters, y = phi^T theta + v: with r = phi^T P, s = r phi,
// g = P phi and the prediction phi^T theta, each a fixed-size product,
//   P     <- (P - (g r) / (lambda + s)) / lambda, from P as it stood
//   theta <- theta + g / (lambda + s) (y - phi^T theta).
template <int N>
void ForgettingFactorStep(double lambda, const double* phi, double target, double* theta,
                          double* p) {
  double r[N], g[N], m[N * N];
  SmallMatmul<1, N, N>(phi, p, r);
  double s = r[0] * phi[0];
  for (int i = 1; i < N; ++i) s = s + r[i] * phi[i];
  SmallMatmul<N, N, 1>(p, phi, g);
  double gain[N];
  for (int i = 0; i < N; ++i) gain[i] = g[i] / (lambda + s);
  SmallMatmul<N, 1, N>(g, r, m);
  for (int i = 0; i < N * N; ++i) {
    p[i] = p[i] - m[i] / (lambda + s);
    p[i] = p[i] / lambda;
  }
  const double prediction = SmallDot<N>(phi, theta);
  for (int i = 0; i < N; ++i) theta[i] = theta[i] + gain[i] * (target - prediction);
}

// Recursive least squares with a forgetting factor for the model
// y(t) = phi(t)^T theta + v(t), phi(t) = (-y(t-1), u(t-1)), theta = (a, b).
class ForgettingFactorRls {
 public:
  explicit ForgettingFactorRls(const ForgettingFactorSettings& settings = {});

  // One step on the target y(t) with regressor phi = (-y(t-1), u(t-1)).
  void Update(const double phi[2], double target);
  const std::array<double, 2>& theta() const { return theta_; }
  // P(k), row-major: the forgetting-weighted inverse information.
  std::array<double, 4> p() const { return {p_[0], p_[1], p_[2], p_[3]}; }

 private:
  double lambda_;
  std::array<double, 2> theta_;
  double p_[4];
};

// The estimates after each of `steps` steps on the targets y(2) .. y(steps + 1).
[[nodiscard]] std::vector<std::array<double, 2>> ForgettingFactorTrajectory(
    std::span<const double> u, std::span<const double> y, int steps,
    const ForgettingFactorSettings& settings = {});

// Runs Dumarel in `dir` and returns its exit status. Both inputs are read and
// checked before "递推结果.txt" is created; a missing or short input, a token
// that is not a number, or a result file that cannot be created is one line
// on `err` and status 1, and an earlier result file is left as it was.
int RunDumarel(const std::filesystem::path& dir, std::ostream& out, std::ostream& err);

inline constexpr const char* kDumarelHelp =
    "dumarel: recursive least squares with forgetting factor 0.99 on a first-order\n"
    "plant whose parameters switch from (0.8, 0.5) to (0.6, 0.3) at sample 300.\n"
    "\n"
    "Run it without arguments in a directory that holds\n"
    "  m.txt            input u, at least 1000 numbers (for example an M-sequence)\n"
    "  whitenoise.txt   noise v, at least 1000 numbers\n"
    "It prints the final estimates of a and b and their errors against (0.6, 0.3),\n"
    "and writes the estimates after each of the 900 steps to 递推结果.txt.\n";

}  // namespace sysid::dumarel

#endif  // SYSID_PROGRAMS_DUMAREL_DUMAREL_H_
