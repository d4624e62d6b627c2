// File: garvent.h
//
// Garvent: recursive extended least squares, the joint estimation of a
// second-order plant and of its moving-average noise model, the unmeasurable
// noise values in the regressor replaced by the estimator's own residuals.
//
// Plant  y(k) = 1.5 y(k-1) - 0.7 y(k-2) + u(k-1) + 0.5 u(k-2)
//               + v(k) - v(k-1) + 0.2 v(k-2),   y(0) = v(0), y(1) = v(1),
//        so theta = (a1, a2, b1, b2, c1, c2) = (-1.5, 0.7, 1.0, 0.5, -1.0, 0.2).
// Method steps j = 2 .. 499 on the samples y(4) .. y(501), from theta = 0 and
//        P = 10^6 I; the recursion ends at the first step whose estimates all
//        lie strictly within 0.01 of theta.
//
// Reads  "data1.txt" input u, at least 600 whole numbers (an M-sequence)
//        "data2.txt" noise v, a signal file of at least 600 numbers
// Writes "Data3.txt" the header "a0\t\ta1\t\tb0\t\tb1\t\tc1\t\tc2\n", then one
//        line "%f\t%f\t%f\t%f\t%f\t%f\n" per step: the estimate after it, up to
//        and including the step that met the rule (498 lines when none did)
// Prints nothing.

#ifndef SYSID_PROGRAMS_GARVENT_GARVENT_H_
#define SYSID_PROGRAMS_GARVENT_GARVENT_H_

#include <array>
#include <filesystem>
#include <iosfwd>
#include <span>
#include <vector>

#include "small_matrix.h"
#include "recursive_update.h"

namespace sysid::garvent {

// Runs Garvent in `dir` and returns its exit status. Both inputs are read and
// checked before "Data3.txt" is created; a missing or short input, a token
// that is not a number (in "data1.txt": not a whole number), or a result file
// that cannot be created is one line on `err` and status 1, and an earlier
// result file is left as it was.
int RunGarvent(const std::filesystem::path& dir, std::ostream& out, std::ostream& err);

using GarventParameters = std::array<double, 6>;

// The plant's true (a1, a2, b1, b2, c1, c2).
inline constexpr GarventParameters kGarventTruth = {-1.5, 0.7, 1.0, 0.5, -1.0, 0.2};

// The stop rule: the largest |theta_i - truth_i| is below 0.01, strictly.
bool GarventStopRuleMet(const GarventParameters& theta,
                        const GarventParameters& truth = kGarventTruth);

// y(0) .. y(509) of the plant, y(0) = v(0), y(1) = v(1) (u and v: 600 values).
[[nodiscard]] std::vector<double> SimulateGarventPlant(const std::vector<double>& u,
                                                       const std::vector<double>& v);

// Start values of the recursion: theta(0) and P(0) = p0 I.
struct ExtendedLsSettings {
  GarventParameters theta0{};
  double p0 = 1e6;
};

// One step of extended least squares for N parameters on the sample y with
// regressor phi (its noise entries the estimator's residuals): q = P phi,
// s = (phi^T P) phi, each a fixed-size product, then the gain-form update.
template <int N>
void ExtendedLsStep(const double* phi, double y, double* theta, double* p) {
  double p_phi[N], phi_p[N], s;
  SmallMatmul<N, N, 1>(p, phi, p_phi);
  SmallMatmul<1, N, N>(phi, p, phi_p);
  s = SmallDot<N>(phi_p, phi);
  UpdateInGainForm<N>(p_phi, s, phi, y, theta, p);
}

// Recursive extended least squares for
//   y(k) = -a1 y(k-1) - a2 y(k-2) + b1 u(k-1) + b2 u(k-2) + v(k) + c1 v(k-1) + c2 v(k-2),
// the noise values in the regressor replaced by the a-posteriori residuals
// of the last two steps (0 before the first two steps).
class RecursiveExtendedLs {
 public:
  explicit RecursiveExtendedLs(const ExtendedLsSettings& settings = {});

  // One step on output sample k (k >= 2); returns its residual
  // y(k) - phi^T theta with the updated theta.
  double Step(std::span<const double> u, std::span<const double> y, int k);
  const GarventParameters& theta() const { return theta_; }
  // P, 6 x 6 row-major, which stands for the inverse information.
  std::vector<double> p() const { return {p_, p_ + 36}; }

 private:
  GarventParameters theta_;
  double p_[36];
  double last_residual_ = 0.0, residual_before_ = 0.0;
};

inline constexpr const char* kGarventHelp =
    "garvent: recursive extended least squares on a second-order plant driven\n"
    "through moving-average noise; estimates (a1, a2, b1, b2, c1, c2), whose true\n"
    "values are (-1.5, 0.7, 1.0, 0.5, -1.0, 0.2).\n"
    "\n"
    "Run it without arguments in a directory that holds\n"
    "  data1.txt   input u, at least 600 whole numbers (for example an M-sequence)\n"
    "  data2.txt   white noise v, at least 600 numbers\n"
    "It writes the estimate after each step to Data3.txt and stops at the first\n"
    "step whose six estimates all lie within 0.01 of the true values (at most 498\n"
    "steps). It prints nothing.\n";

}  // namespace sysid::garvent

#endif  // SYSID_PROGRAMS_GARVENT_GARVENT_H_
