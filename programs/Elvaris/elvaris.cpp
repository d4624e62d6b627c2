/*
 * Simulates a second-order plant under coloured noise and estimates its four parameters by
 * recursive instrumental variables. Estimate reads both records, builds y, steps a RecursiveIv
 * through 600 consecutive samples while collecting the trace, then writes the files and prints
 * last. Failures take two routes: a file that cannot be opened makes Estimate return false, which
 * RunElvaris turns into "ERROR" and status 1, while bad contents or an incomplete write throw
 * RunError.
 */
#include "elvaris.h"

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "console.h"
#include "small_matrix.h"
#include "recursive_update.h"
#include "signal_file.h"
#include "text.h"

namespace sysid::elvaris {
namespace {

constexpr int kSamples = 607;
// The last step, n = 599, works on t = 605, so y(606) is simulated but not used by the recursion.
constexpr int kSteps = 600;
constexpr int kFirstSample = 6;
constexpr const char* kOpenFailure = "ERROR";
constexpr const char* kTraceHeader = "N     a1         a2          b1         b2        \n";

// Creates the file `name` in `dir` with `contents`; false when it cannot be
// opened.
bool WriteResultFile(const std::filesystem::path& dir, const char* name,
                     const std::string& contents) {
  std::ofstream file(OutputPath(dir, name), std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  // Closing flushes the buffer, so a write that fails only at that point still shows in the test
  // that follows.
  file.close();
  if (!file) throw RunError(std::string(name) + ": could not be written completely");
  return true;
}

// The whole run; false when a file could not be opened, after "ERROR".
bool Estimate(const std::filesystem::path& dir, std::ostream& out) {
  // Each file is tested as it is opened: a missing "m.txt" stops the run
  // before "wnoise.txt" is looked at.
  SignalFileContents input = ReadSignalFile(OutputPath(dir, "m.txt"), kSamples);
  if (!input.opened) return false;
  SignalFileContents noise = ReadSignalFile(OutputPath(dir, "wnoise.txt"), kSamples);
  if (!noise.opened) return false;
  for (const auto& [name, contents] : {std::pair{"m.txt", &input}, {"wnoise.txt", &noise}}) {
    // Contents are judged after both opens, so a missing "wnoise.txt" takes precedence over a
    // short "m.txt".
    const std::string problem = DescribeShortfall(name, *contents, kSamples, NumberKind::kReal);
    if (!problem.empty()) throw RunError(problem);
  }
  const std::vector<double>& u = input.values;
  const std::vector<double>& w = noise.values;

  const std::vector<double> y = SimulateElvarisPlant(u, w);

  RecursiveIv iv;
  // A reference into iv, so the loop below reads the new estimates after each Step without
  // fetching them again.
  const std::array<double, 4>& theta = iv.theta();
  std::string trace = kTraceHeader;
  for (int n = 0; n < kSteps; ++n) {
    iv.Step(u, y, n + kFirstSample);
    StrAppendFormat(trace, "N:%d", n);
    for (double estimate : theta) StrAppendFormat(trace, " %lf  ", estimate);
    trace += "\n";
  }

  std::string console, result;
  for (double estimate : theta) {
    StrAppendFormat(console, "%f\n", estimate);
    StrAppendFormat(result, "%lf\n", estimate);
  }
  // The order matters on failure: if "result.txt" cannot be opened, "IV.txt" is already written
  // and the console text is dropped.
  if (!WriteResultFile(dir, "IV.txt", trace)) return false;
  if (!WriteResultFile(dir, "result.txt", result)) return false;
  out << console;
  return true;
}

}  // namespace

std::vector<double> SimulateElvarisPlant(const std::vector<double>& u,
                                         const std::vector<double>& w) {
  // Colour the noise, then simulate the plant.
  std::vector<double> e(kSamples), y(kSamples);
  for (int k = 0; k < kSamples; ++k) {
    const double w1 = k >= 1 ? w[k - 1] : 0.0;
    const double w2 = k >= 2 ? w[k - 2] : 0.0;
    // A lone w(0) = 1 gives e = 1, -1, 0.2 and then zeros.
    e[k] = w[k] - w1 + 0.2 * w2;
  }
  y[0] = e[0];
  const auto& [a1, a2, b1, b2] = kElvarisTruth;
  // Written apart from the loop because y(-1) and u(-1) do not exist; the a2 and b2 terms drop
  // out.
  y[1] = -a1 * y[0] + b1 * u[0] + e[1];
  for (int k = 2; k < kSamples; ++k) {
    y[k] = -a1 * y[k - 1] - a2 * y[k - 2] + b1 * u[k - 1] + b2 * u[k - 2] + e[k];
  }
  return y;
}

RecursiveIv::RecursiveIv(const IvSettings& settings) : theta_(settings.theta0), p_{} {
  for (int i = 0; i < 4; ++i) p_[i * 4 + i] = settings.p0;
}

// Call with consecutive t: the stored outputs are taken as x(t-1) and x(t-2), whatever t is
// passed.
void RecursiveIv::Step(std::span<const double> u, std::span<const double> y, int t) {
  const double phi[4] = {-y[t - 1], -y[t - 2], u[t - 1], u[t - 2]};
  // On the first step both x values are 0, so the gain moves b1 and b2 alone. With u = 1, 1 and P
  // = 10^6 I, each becomes y * 10^6 / (1 + 2 * 10^6), just under y / 2.
  const double z[4] = {-last_x_, -x_before_, u[t - 1], u[t - 2]};
  InstrumentalVariableStep<4>(phi, z, y[t], theta_.data(), p_);
  // The auxiliary model's output with the estimate just updated.
  x_before_ = last_x_;
  last_x_ = SmallDot<4>(z, theta_.data());
}

int RunElvaris(const std::filesystem::path& dir, std::ostream& out, std::ostream& err) {
  bool opened_all = true;
  const int status = RunConsoleMethod(
      [&opened_all](const std::filesystem::path& d, std::ostream& o) {
        // If Estimate throws, this assignment does not happen; opened_all stays true and the
        // status of RunConsoleMethod is returned.
        opened_all = Estimate(d, o);
        if (!opened_all) o << kOpenFailure;
      },
      dir, out, err);
  return opened_all ? status : 1;
}

}  // namespace sysid::elvaris
