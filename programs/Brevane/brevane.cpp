#include "brevane.h"

#include <cmath>
#include <locale>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "console.h"
#include "matrix.h"
#include "small_matrix.h"
#include "signal_file.h"
#include "text.h"
#include "text_file.h"

namespace sysid::brevane {
namespace {

// The weight of a sample that enters the window and of one that leaves it.
constexpr double kAdd = kWindowAdd;
constexpr double kRemove = kWindowRemove;

void UpdateWindow(const double* p, const double* theta, const double* phi, double y,
                  double weight, double* p_out, double* theta_out) {
  WindowStep<2>(p, theta, phi, y, weight, p_out, theta_out);
}

constexpr int kSamples = 902;
constexpr int kChangeSample = 300;
constexpr int kWindow = kBrevaneWindow;
constexpr int kFirstStep = kFirstWindowStep;
constexpr int kEndStep = kEndWindowStep;  // one past the last window step
constexpr int kCountOffset = 400;
constexpr double kAfterChange[2] = {0.6, 0.3};
constexpr double kThreshold = kStopTolerance;

// Text as an output stream writes it in its default format (%g, six
// significant digits), whatever the global locale.
class StreamText : public std::ostringstream {
 public:
  StreamText() { imbue(std::locale::classic()); }
};

// Writes `text` to `out` a line at a time, flushing at each line end.
void WriteFlushedLines(std::ostream& out, std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
    out.write(text.data(), static_cast<std::streamsize>(length));
    out.flush();
    text.remove_prefix(length);
  }
}

void Estimate(const std::filesystem::path& dir, std::ostream& out) {
  const std::vector<double> u = ReadSignalValues(dir, "M序列.txt", kSamples);
  const std::vector<double> v = ReadSignalValues(dir, "Gauss2.txt", kSamples);
  // Numbers in the streams' default format, "%g".
  std::string tdata, mdata;
  StreamText console;

  // The true parameter trajectories, a line of tdata.txt for each sample: a
  // line is formatted once for each change of the parameters and repeated
  // while they hold.
  std::vector<double> a(kSamples), b(kSamples);
  std::string true_line;
  for (int k = 0; k < kSamples; ++k) {
    a[k] = k < kChangeSample ? 0.8 : kAfterChange[0];
    b[k] = k < kChangeSample ? 0.5 : kAfterChange[1];
    if (k == 0 || a[k] != a[k - 1] || b[k] != b[k - 1]) {
      true_line = StrFormat("%g  %g  \n", a[k], b[k]);
    }
    tdata += true_line;
  }

  std::vector<double> y(kSamples);
  y[0] = v[0];
  for (int k = 1; k < kSamples; ++k) y[k] = -a[k] * y[k - 1] + b[k] * u[k - 1] + v[k];

  SlidingWindowLs estimator(u, y, kWindow, SingularReport{&console});
  const std::array<double, 2>& theta = estimator.theta();
  std::string lines = StrFormat("%g  %g  \n", theta[0], theta[1]);
  StrAppendFormat(mdata, "%g  %g  \n", theta[0], theta[1]);

  int k = kFirstStep;
  for (; k < kEndStep; ++k) {
    estimator.Step(k);
    double error[2];
    for (int i = 0; i < 2; ++i) error[i] = std::fabs(theta[i] - kAfterChange[i]) / kAfterChange[i];
    // Each estimate formatted once ("%g") for both the console and mdata.txt.
    const std::string a_text = StrFormat("%g", theta[0]), b_text = StrFormat("%g", theta[1]);
    lines.append(a_text).append(b_text) += '\n';
    mdata.append(a_text).append(1, '\t').append(b_text) += "\t\n";
    if (error[0] < kThreshold && error[1] < kThreshold) break;
  }
  StrAppendFormat(lines, "%d\n", k - kCountOffset);
  console << lines;

  WriteTextFile(dir, "tdata.txt", tdata);
  WriteTextFile(dir, "mdata.txt", mdata);
  WriteFlushedLines(out, console.str());
}

}  // namespace

SlidingWindowLs::SlidingWindowLs(std::span<const double> u, std::span<const double> y, int window,
                                 SingularReport report)
    : u_(u), y_(y), window_(window) {
  // Batch least squares over the first window, samples 2 .. window + 1, with
  // the regressor rows h = (-y(i - 1), u(i - 1)) of the targets y(i):
  // P = (H^T H)^-1, then theta = (P H^T) Y. Each sum is formed as matmul forms
  // it: from +0.0, the terms in increasing sample.
  double information[4] = {0.0, 0.0, 0.0, 0.0};
  for (int i = 0; i < window; ++i) {
    const double h0 = -y[i + 1], h1 = u[i + 1];
    information[0] += h0 * h0;
    information[1] += h0 * h1;
    information[2] += h1 * h0;
    information[3] += h1 * h1;
  }
  for (int i = 0; i < 4; ++i) p_[i] = information[i];
  matinv(p_, 2, SingularityTest::kNegligiblePivot, report);
  double theta0 = 0.0, theta1 = 0.0;
  for (int i = 0; i < window; ++i) {
    const double h0 = -y[i + 1], h1 = u[i + 1];
    const double x0 = (0.0 + p_[0] * h0) + p_[1] * h1;
    const double x1 = (0.0 + p_[2] * h0) + p_[3] * h1;
    theta0 += x0 * y[i + 2];
    theta1 += x1 * y[i + 2];
  }
  theta_ = {theta0, theta1};
}

void SlidingWindowLs::Step(int k) {
  // Add the newest sample, t = k + 2, then remove the oldest, t' = k + 2 - window.
  const double phi[2] = {-y_[k + 1], u_[k + 1]};
  double theta_added[2], p_added[4];
  UpdateWindow(p_, theta_.data(), phi, y_[k + 2], kAdd, p_added, theta_added);
  const int oldest = k + 2 - window_;
  const double psi[2] = {-y_[oldest - 1], u_[oldest - 1]};
  UpdateWindow(p_added, theta_added, psi, y_[oldest], kRemove, p_, theta_.data());
}

int RunBrevane(const std::filesystem::path& dir, std::ostream& out, std::ostream& err) {
  return RunConsoleMethod(Estimate, dir, out, err);
}

}  // namespace sysid::brevane
