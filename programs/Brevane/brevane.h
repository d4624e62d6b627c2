// File: brevane.h
//
// Brevane: least squares over a sliding window of 200 samples (limited
// memory), tracking a first-order plant whose parameters change abruptly.
//
// Plant  y(k) = -a(k) y(k-1) + b(k) u(k-1) + v(k), y(0) = v(0), with
//        (a, b) = (0.8, 0.5) for k = 0 .. 299 and (0.6, 0.3) for k = 300 .. 901.
// Method a batch least-squares estimate over samples 2 .. 201, then window
//        steps k = 200 .. 899: add sample k + 2, remove sample k - 198. The
//        loop stops at the first step whose estimates both lie within 1 percent
//        of (0.6, 0.3).
//
// Reads  "M序列.txt"  input u, a signal file of at least 902 numbers
//        "Gauss2.txt" noise v, a signal file of at least 902 numbers
// Writes "tdata.txt"  902 lines "a  b  ": the true parameters of each sample
//        "mdata.txt"  the batch estimate "a  b  ", then one line "a\tb\t" per
//                     window step
// Prints the batch estimate "a  b  ", one line "ab" per window step (the two
//        numbers follow each other directly), and the step count k - 400 (500
//        when the rule never fires).
// Numbers are written as an output stream writes them by default: %g, six
// significant digits (0.8, 0.798765). Every console line is flushed.

#ifndef SYSID_PROGRAMS_BREVANE_BREVANE_H_
#define SYSID_PROGRAMS_BREVANE_BREVANE_H_

#include <array>
#include <filesystem>
#include <iosfwd>
#include <span>
#include <vector>

#include "matrix.h"
#include "small_matrix.h"

namespace sysid::brevane {

// The window steps k = kFirstWindowStep .. kEndWindowStep - 1; step k adds
// sample k + 2 and writes one line of "mdata.txt" after the batch estimate.
// The loop stops at the first step whose estimates both lie within
// kStopTolerance (relative) of the parameters after the change.
inline constexpr int kFirstWindowStep = 200;
inline constexpr int kEndWindowStep = 900;
inline constexpr double kStopTolerance = 0.01;

// Brevane's window length.
inline constexpr int kBrevaneWindow = 200;

// The weight of a sample that enters the window and of one that leaves it.
inline constexpr double kWindowAdd = 1.0;
inline constexpr double kWindowRemove = -1.0;

// Takes the sample y with regressor phi (N values) into the least-squares
// estimate (weight kWindowAdd) or out of it (weight kWindowRemove): with
// g = P phi, r = phi^T P, s = r phi, the prediction phi^T theta and
// M = (g phi^T) P, each a fixed-size product,
//   theta_out(i) = theta(i) + g(i) (y - phi^T theta) / (s + weight)
//   p_out(i, j)  = P(i, j) - M(i, j) / (s + weight).
// Removal divides by s - 1 and adds: the addition with the weight reversed.
template <int N>
void WindowStep(const double* p, const double* theta, const double* phi, double y, double weight,
                double* p_out, double* theta_out) {
  double g[N], r[N], s, prediction, g_phi[N * N], m[N * N];
  SmallMatmul<N, N, 1>(p, phi, g);
  SmallMatmul<1, N, N>(phi, p, r);
  s = SmallDot<N>(r, phi);
  prediction = SmallDot<N>(phi, theta);
  SmallMatmul<N, 1, N>(g, phi, g_phi);
  SmallMatmul<N, N, N>(g_phi, p, m);
  for (int i = 0; i < N; ++i) {
    theta_out[i] = theta[i] + g[i] * (y - prediction) / (s + weight);
    for (int j = 0; j < N; ++j) p_out[i * N + j] = p[i * N + j] - m[i * N + j] / (s + weight);
  }
}

// Least squares over a sliding window of `window` samples for the model
// y(t) = phi(t)^T theta + v(t), phi(t) = (-y(t-1), u(t-1)), theta = (a, b).
// The start is the batch estimate over samples 2 .. window + 1 (P the inverse
// of its information matrix); window step k (k = window, window + 1, ...)
// adds sample k + 2 and removes sample k + 2 - window, so that after step k
// the window covers samples k + 3 - window .. k + 2. u and y stay the
// caller's and must outlive the estimator.
class SlidingWindowLs {
 public:
  // A singular batch matrix writes the message of `report` and the steps go
  // on with what the matrix holds.
  SlidingWindowLs(std::span<const double> u, std::span<const double> y, int window,
                  SingularReport report = {});

  // Window step k: the next step after the batch is k = window.
  void Step(int k);
  const std::array<double, 2>& theta() const { return theta_; }
  // P, row-major: the inverse information of the samples in the window.
  std::array<double, 4> p() const { return {p_[0], p_[1], p_[2], p_[3]}; }

 private:
  std::span<const double> u_, y_;
  int window_;
  std::array<double, 2> theta_;
  double p_[4];
};

// Runs Brevane in `dir` and returns its exit status. Both inputs are read and
// checked before any output file is created; a missing or short input, a token
// that is not a number, or an output file that cannot be created is one line
// on `err` and status 1, with nothing on `out`. A singular batch matrix writes
// "err**not inv\n" to `out`, and the run goes on.
int RunBrevane(const std::filesystem::path& dir, std::ostream& out, std::ostream& err);

inline constexpr const char* kBrevaneHelp =
    "brevane: least squares over a sliding window of 200 samples on a first-order\n"
    "plant whose parameters switch from (0.8, 0.5) to (0.6, 0.3) at sample 300.\n"
    "\n"
    "Run it without arguments in a directory that holds\n"
    "  M序列.txt    input u, at least 902 numbers (for example an M-sequence)\n"
    "  Gauss2.txt   noise v, at least 902 numbers\n"
    "It writes the true parameters of every sample to tdata.txt, prints the batch\n"
    "estimate over the first window and the estimate after each window step (also\n"
    "written to mdata.txt), and stops as soon as both estimates lie within 1 percent\n"
    "of (0.6, 0.3); the last line is the step count, 500 when that never happens.\n";

}  // namespace sysid::brevane

#endif  // SYSID_PROGRAMS_BREVANE_BREVANE_H_
