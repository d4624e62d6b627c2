// File: elvaris.h
//
// Elvaris: recursive instrumental variables on a second-order plant driven
// through coloured noise, the instruments taken from an auxiliary model (the
// plant model with the current estimates, driven by the same input).
//
// Noise  e(k) = w(k) - w(k-1) + 0.2 w(k-2), w(-1) = w(-2) = 0
// Plant  y(k) = 1.5 y(k-1) - 0.7 y(k-2) + u(k-1) + 0.5 u(k-2) + e(k),
//        y(0) = e(0), y(1) = 1.5 y(0) + u(0) + e(1);
//        so (a1, a2, b1, b2) = (-1.5, 0.7, 1.0, 0.5).
// Method 600 steps n = 0 .. 599 on the samples t = n + 6, from theta = 0 and
//        P = 10^6 I; instrument z(t) = (-x(t-1), -x(t-2), u(t-1), u(t-2)) with
//        x(t) = z(t)^T theta after the step and x(0 .. 5) = 0. Every step
//        updates all four estimates and ends its trace line, also once the
//        estimates have settled: no step is cut short by a convergence test.
//
// Reads  "m.txt"      input u, a signal file of at least 607 numbers
//        "wnoise.txt" white noise w, a signal file of at least 607 numbers
// Writes "IV.txt"     the header "N     a1         a2          b1         b2        \n",
//                     then one line "N:%d" + " %lf  " x 4 + "\n" per step
//        "result.txt" the final a1, a2, b1, b2, "%lf\n" each
// Prints the final a1, a2, b1, b2, "%f\n" each.

#ifndef SYSID_PROGRAMS_ELVARIS_ELVARIS_H_
#define SYSID_PROGRAMS_ELVARIS_ELVARIS_H_

#include <array>
#include <filesystem>
#include <iosfwd>
#include <span>
#include <vector>

#include "small_matrix.h"
#include "recursive_update.h"

namespace sysid::elvaris {

// The plant's true (a1, a2, b1, b2), in the model's sign convention.
inline constexpr std::array<double, 4> kElvarisTruth = {-1.5, 0.7, 1.0, 0.5};

// y(0) .. y(606) of the plant driven by u through the coloured noise of w
// (607 values each).
[[nodiscard]] std::vector<double> SimulateElvarisPlant(const std::vector<double>& u,
                                                       const std::vector<double>& w);

// Start values of the recursion: theta(0) and P(0) = p0 I.
struct IvSettings {
  std::array<double, 4> theta0{};
  double p0 = 1e6;
};

// One step of instrumental variables for N parameters on the sample y with
// regressor phi and instrument z: q = P z, s = phi^T q, each a fixed-size product, then
// the gain-form update.
template <int N>
void InstrumentalVariableStep(const double* phi, const double* z, double y, double* theta,
                              double* p) {
  double q[N], s;
  SmallMatmul<N, N, 1>(p, z, q);
  s = SmallDot<N>(phi, q);
  UpdateInGainForm<N>(q, s, phi, y, theta, p);
}

// Recursive instrumental variables for
//   y(t) = -a1 y(t-1) - a2 y(t-2) + b1 u(t-1) + b2 u(t-2) + e(t),
// the instruments z(t) = (-x(t-1), -x(t-2), u(t-1), u(t-2)) from the
// auxiliary model x(t) = z(t)^T theta, its outputs 0 before the first two
// steps.
class RecursiveIv {
 public:
  explicit RecursiveIv(const IvSettings& settings = {});

  // One step on sample t (t >= 2).
  void Step(std::span<const double> u, std::span<const double> y, int t);
  const std::array<double, 4>& theta() const { return theta_; }

 private:
  std::array<double, 4> theta_;
  double p_[16];
  double last_x_ = 0.0, x_before_ = 0.0;
};

// Runs Elvaris in `dir` and returns its exit status. A file that cannot be
// opened (an input, or an output that cannot be created) prints "ERROR" on
// `out`, without a line end, and gives status 1; a missing "m.txt" opens
// nothing else. Both inputs are read and checked before any output file is
// created: a short input or a token that is not a number is one line on
// `err` naming the file, and status 1.
int RunElvaris(const std::filesystem::path& dir, std::ostream& out, std::ostream& err);

inline constexpr const char* kElvarisHelp =
    "elvaris: recursive instrumental variables on a second-order plant driven\n"
    "through coloured noise; estimates (a1, a2, b1, b2), whose true values are\n"
    "(-1.5, 0.7, 1.0, 0.5).\n"
    "\n"
    "Run it without arguments in a directory that holds\n"
    "  m.txt        input u, at least 607 numbers (for example an M-sequence)\n"
    "  wnoise.txt   white noise w, at least 607 numbers\n"
    "It writes the estimate after each of its 600 steps to IV.txt, and prints the\n"
    "final estimates and writes them to result.txt. A file that cannot be opened\n"
    "prints ERROR.\n";

}  // namespace sysid::elvaris

#endif  // SYSID_PROGRAMS_ELVARIS_ELVARIS_H_
