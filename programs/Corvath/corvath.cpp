#include "corvath.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>

#include "console.h"
#include "signal_file.h"
#include "text_file.h"
#include "text.h"

namespace sysid::corvath {
namespace {

constexpr const char* kInputFile = "mxulie1.txt";
constexpr const char* kNoiseFile = "baizaosheng1.txt";
constexpr const char* kOutputFile = "z.txt";
constexpr const char* kReportFile = "shuchu.txt";

// Sample index i of the regression stands for time t = i + 11.
constexpr int kFirstTarget = 11;
// The order whose parameters close the report.
constexpr int kReportedOrder = 5;

// The formats of one order, console and report. The spacing differs from
// order to order, and so does where a line ends.
struct OrderFormats {
  const char* console_entry;  // each parameter, followed by console_entry_end
  const char* console_entry_end;
  const char* report_entry;  // each parameter; report_entries_end after the last
  const char* report_entries_end;
  const char* console_loss;
  const char* console_loss_end;
  const char* report_loss;
  const char* report_loss_end;
  const char* console_f;  // nullptr: order 1 has no F statistic
  const char* report_f;
  const char* report_f_end;
};

constexpr OrderFormats kFormats[kCorvathHighestOrder] = {
    {"g1[%d]=%lf \n", "", "g1[%d]=%lf        ", "\n", "v1=%lf\n", "\n", "v1=%lf  ", "\n\n",
     nullptr, nullptr, nullptr},
    {"g2[%d]=%lf ", "\n", "g2[%d]=%lf        ", "", "v2=%lf ", "", "v2=%lf ", "\n",
     "t2=%lf\n\n ", "t2=%lf ", "\n\n"},
    {"g3[%d]=%lf ", "\n", "g3[%d]=%lf       ", "\n", "v3=%lf ", "", "v3=%lf", "\n",
     "t3=%lf\n\n ", "t3=%lf ", "\n\n"},
    {"g4[%d]=%lf ", "\n", "g4[%d]=%lf       ", "\n", "v4=%lf ", "", "v4=%lf ", "\n",
     "t4=%lf \n\n ", "t4=%lf ", "\n\n"},
    {"g5[%d]=%lf ", "\n", "g5[%d]=%lf        ", "\n", "v5=%lf ", "", "v5=%lf ", "\n",
     "t5=%lf \n\n ", "t5=%lf  ", "\n\n"},
    {"g6[%d]=%lf    ", "\n", "g6[%d]=%lf        ", "", "v6=%lf ", "", "v6=%lf  ", "\n",
     "t6=%lf  \n\n ", "t6=%lf  ", "\n\n"},
};

constexpr const char* kClosingHeading = "f检验的参数输出结果如下：  \n ";
constexpr const char* kClosingEntry = "%lf       \n ";

// H and H^T are held with room for the highest order's columns: H's rows lie
// kWidest apart and H^T's rows kCorvathTargets apart. Order n uses the first
// 2n columns of H (rows of H^T), and raising the order fills the next two.
constexpr int kWidest = 2 * kCorvathHighestOrder;
constexpr std::ptrdiff_t kRows = kCorvathTargets;

// Lag block B_n into columns 2n-2 and 2n-1 of H and the same rows of H^T:
// row i of B_n is (-y(t-n), u(t-n)).
void FillLagBlock(const std::vector<double>& y, const std::vector<double>& u, int n,
                  double* h, double* h_t) {
  const int column = 2 * (n - 1);
  for (int i = 0; i < kCorvathTargets; ++i) {
    const int t = i + kFirstTarget;
    h[i * kWidest + column] = h_t[column * kRows + i] = -y[t - n];
    h[i * kWidest + column + 1] = h_t[(column + 1) * kRows + i] = u[t - n];
  }
}

}  // namespace

// The input: 620 numbers, or at least one period continued periodically.
std::vector<double> ReadCorvathInput(const std::filesystem::path& dir) {
  SignalFileContents contents = ReadSignalFile(OutputPath(dir, kInputFile), kCorvathSamples);
  const std::string problem = DescribeShortfall(kInputFile, contents, kCorvathInputPeriod,
                                                NumberKind::kReal);
  if (!problem.empty()) throw RunError(problem);
  std::vector<double> u = std::move(contents.values);
  for (std::size_t k = u.size(); k < kCorvathSamples; ++k) u.push_back(u[k - kCorvathInputPeriod]);
  return u;
}

std::vector<double> SimulateCorvathPlant(const std::vector<double>& u,
                                         const std::vector<double>& v) {
  std::vector<double> y(kCorvathSamples);
  // Samples before time 0 count as 0.
  const auto past = [](const std::vector<double>& x, int k) { return k < 0 ? 0.0 : x[k]; };
  const auto a = [](int i) { return kCorvathTruth[2 * (i - 1)]; };
  const auto b = [](int i) { return kCorvathTruth[2 * (i - 1) + 1]; };
  y[0] = v[0];
  for (int k = 1; k < kCorvathSamples; ++k) {
    y[k] = -a(1) * past(y, k - 1) - a(2) * past(y, k - 2) - a(3) * past(y, k - 3) -
           a(4) * past(y, k - 4) - a(5) * past(y, k - 5) + b(1) * past(u, k - 1) +
           b(2) * past(u, k - 2) + b(3) * past(u, k - 3) + b(4) * past(u, k - 4) +
           b(5) * past(u, k - 5) + v[k];
  }
  return y;
}

OrderRecursion::OrderRecursion(std::vector<double> y, std::vector<double> u,
                               SingularReport report)
    : y_(std::move(y)),
      u_(std::move(u)),
      report_(report),
      targets_(kCorvathTargets),
      h_(std::make_unique_for_overwrite<double[]>(kRows * kWidest)),
      h_t_(std::make_unique_for_overwrite<double[]>(kRows * kWidest)),
      wide_(std::make_unique_for_overwrite<double[]>(kRows * kWidest)),
      g_(2),
      residual_(kCorvathTargets) {
  for (int i = 0; i < kCorvathTargets; ++i) targets_[i] = y_[i + kFirstTarget];
  FillLagBlock(y_, u_, 1, h_.get(), h_t_.get());
  MatmulStrided(h_t_.get(), kRows, h_.get(), kWidest, 2, kCorvathTargets, 2, p1_.data(), 2);
  matinv(p1_.data(), 2, SingularityTest::kExactZero, report_);
  // g = (P H^T) Y.
  MatmulStrided(p1_.data(), 2, h_t_.get(), kRows, 2, 2, kCorvathTargets, wide_.get(), kRows);
  matmul(wide_.get(), targets_.data(), 2, kCorvathTargets, 1, g_.data());
  UpdateResidual();
}

void OrderRecursion::RaiseOrder() {
  const int n = order_ + 1;
  const int m = 2 * order_;  // columns of H_{n-1}; B_n follows them
  const int rows = kCorvathTargets;
  // Every product below is the one of the chains of the method, formed on H,
  // H^T and B_n where they lie.
  FillLagBlock(y_, u_, n, h_.get(), h_t_.get());
  const double* h = h_.get();
  const double* h_t = h_t_.get();
  const double* b = h + m;                // B_n, rows kWidest apart
  const double* b_t = h_t + m * kRows;    // B_n^T, rows kRows apart
  double* wide = wide_.get();             // each m-by-600 or 2-by-600 factor in turn

  std::array<double, 4> s;
  MatmulStrided(b_t, kRows, b, kWidest, 2, rows, 2, s.data(), 2);

  std::array<double, kWidest * kWidest> p;
  if (n > 2) {
    MatmulStrided(h_t, kRows, h, kWidest, m, rows, m, p.data(), m);
    matinv(p.data(), m, SingularityTest::kExactZero, report_);
  } else {
    std::copy(p1_.begin(), p1_.end(), p.begin());
  }

  // D = S - (((B^T H) P) H^T) B, inverted into Delta.
  std::array<double, 2 * kWidest> bh, bhp;
  MatmulStrided(b_t, kRows, h, kWidest, 2, rows, m, bh.data(), m);
  matmul(bh.data(), p.data(), 2, m, m, bhp.data());
  MatmulStrided(bhp.data(), m, h_t, kRows, 2, m, rows, wide, kRows);
  std::array<double, 4> q;
  MatmulStrided(wide, kRows, b, kWidest, 2, rows, 2, q.data(), 2);
  std::array<double, 4> delta;
  for (int i = 0; i < 4; ++i) delta[i] = s[i] - q[i];
  matinv(delta.data(), 2, SingularityTest::kExactZero, report_);

  // Correction of the old parameters, w = ((((P H^T) B) Delta) B^T) e, and
  // the parameters of the new lag, beta = (Delta B^T) e.
  std::array<double, 2 * kWidest> phb, phbd;
  std::array<double, kWidest> w;
  MatmulStrided(p.data(), m, h_t, kRows, m, m, rows, wide, kRows);
  MatmulStrided(wide, kRows, b, kWidest, m, rows, 2, phb.data(), 2);
  matmul(phb.data(), delta.data(), m, 2, 2, phbd.data());
  MatmulStrided(phbd.data(), 2, b_t, kRows, m, 2, rows, wide, kRows);
  matmul(wide, residual_.data(), m, rows, 1, w.data());
  std::array<double, 2> beta;
  MatmulStrided(delta.data(), 2, b_t, kRows, 2, 2, rows, wide, kRows);
  matmul(wide, residual_.data(), 2, rows, 1, beta.data());

  g_.resize(m + 2);
  for (int i = 0; i < m; ++i) g_[i] -= w[i];
  g_[m] = beta[0];
  g_[m + 1] = beta[1];
  order_ = n;
  UpdateResidual();
}

void OrderRecursion::UpdateResidual() {
  const int columns = 2 * order_;
  MatmulStrided(h_.get(), kWidest, g_.data(), 1, kCorvathTargets, columns, 1,
                residual_.data(), 1);
  for (int i = 0; i < kCorvathTargets; ++i) residual_[i] = targets_[i] - residual_[i];
  matmul(residual_.data(), residual_.data(), 1, kCorvathTargets, 1, &loss_);
}

double FStatistic(double previous_loss, double loss, int order) {
  return (previous_loss - loss) * (kCorvathTargets - 2 * order) / (2 * loss);
}

namespace {

void Identify(const std::filesystem::path& dir, std::ostream& out) {
  const std::vector<double> u = ReadCorvathInput(dir);
  const std::vector<double> v = ReadSignalValues(dir, kNoiseFile, kCorvathSamples);
  const std::vector<double> y = SimulateCorvathPlant(u, v);

  std::string output;
  for (double value : y) StrAppendFormat(output, "%lf  ", value);

  // The console text is held until both files are written, the kit's message
  // on a singular matrix in its place among the lines.
  std::ostringstream console;
  std::string report;
  std::vector<double> reported_parameters;
  OrderRecursion fit(y, u, SingularReport{&console});
  double previous_loss = 0.0;
  for (int n = 1;; ++n) {
    const OrderFormats& f = kFormats[n - 1];
    const std::vector<double>& g = fit.parameters();
    for (int i = 0; i < 2 * n; ++i) {
      console << StrFormat(f.console_entry, i, g[i]) << f.console_entry_end;
      StrAppendFormat(report, f.report_entry, i, g[i]);
    }
    report += f.report_entries_end;
    console << StrFormat(f.console_loss, fit.loss()) << f.console_loss_end;
    report += StrFormat(f.report_loss, fit.loss()) + f.report_loss_end;
    if (f.console_f != nullptr) {
      const double t = FStatistic(previous_loss, fit.loss(), n);
      console << StrFormat(f.console_f, t);
      report += StrFormat(f.report_f, t) + f.report_f_end;
    }
    if (n == kReportedOrder) reported_parameters = g;
    if (n == kCorvathHighestOrder) break;
    previous_loss = fit.loss();
    fit.RaiseOrder();
  }
  report += kClosingHeading;
  for (double value : reported_parameters) StrAppendFormat(report, kClosingEntry, value);

  WriteTextFile(dir, kOutputFile, output);
  WriteTextFile(dir, kReportFile, ToOutputText(report));
  out << console.str();
}

}  // namespace

int RunCorvath(const std::filesystem::path& dir, std::ostream& out, std::ostream& err) {
  return RunConsoleMethod(Identify, dir, out, err);
}

}  // namespace sysid::corvath
