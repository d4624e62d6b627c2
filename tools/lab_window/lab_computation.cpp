#include "lab_computation.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "bias.h"
#include "convergence.h"
#include "lab.h"
#include "lab_input.h"
#include "lab_output.h"
#include "order.h"
#include "tracking.h"

namespace sysid::lab_window {
namespace {

// A number as the lab's tables write it: the shortest text that reads back
// as the same double.
std::string Shortest(double value) {
  std::array<char, 32> text;
  const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
  return std::string(text.data(), end);
}

// ---------------------------------------------------------------------------
// The mean estimates over time of the tracking experiment.

// At most this many samples of a record are kept for the paths.
constexpr int kPathPoints = 600;
// At most this many blocks of runs, each summed on its own and then in order,
// so that the sums do not depend on the threads.
constexpr int kMaxBlocks = 128;

// The samples kept: t = 2, 2 + stride, ... and the record's last, N + 1.
struct KeptSamples {
  int first = 2, last = 0, stride = 1, count = 0;
  int Index(int t) const {
    if (t == last) return count - 1;
    return (t - first) % stride == 0 ? (t - first) / stride : -1;
  }
};

KeptSamples Kept(int samples) {
  KeptSamples kept;
  kept.last = samples + 1;
  kept.stride = std::max(1, (samples + kPathPoints - 1) / kPathPoints);
  kept.count = (kept.last - kept.first) / kept.stride + 1;
  if ((kept.last - kept.first) % kept.stride != 0) ++kept.count;
  return kept;
}

int BlockSize(int runs) { return std::max(8, (runs + kMaxBlocks - 1) / kMaxBlocks); }
int BlockCount(int runs) { return (runs + BlockSize(runs) - 1) / BlockSize(runs); }

// The sums of a, a^2, b, b^2 over a block's runs of each estimator's
// estimates at the kept samples, taken as the lab's runs form them.
class PathSums final : public lab::TrackingEstimates {
 public:
  void Start(const KeptSamples& kept, std::size_t estimators) {
    kept_ = &kept;
    sums.assign(estimators, std::vector<std::array<double, 4>>(kept.count, {0, 0, 0, 0}));
  }
  void Take(int e, int t, double a, double b) override {
    const int i = kept_->Index(t);
    if (i < 0) return;
    std::array<double, 4>& s = sums[e][i];
    s[0] += a;
    s[1] += a * a;
    s[2] += b;
    s[3] += b * b;
  }
  // [estimator][kept sample]
  std::vector<std::vector<std::array<double, 4>>> sums;

 private:
  const KeptSamples* kept_ = nullptr;
};

// The mean and spread of each estimator's estimates over the runs, from the
// blocks' sums added in block order.
std::vector<TrackingPath> TrackingPaths(const lab::TrackingSettings& settings,
                                        const KeptSamples& kept,
                                        const std::vector<PathSums>& blocks) {
  const std::size_t estimators = settings.lambdas.size() + settings.windows.size();
  std::vector<TrackingPath> paths(estimators);
  const double n = settings.runs;
  for (std::size_t e = 0; e < estimators; ++e) {
    TrackingPath& path = paths[e];
    const bool forgetting = e < settings.lambdas.size();
    path.name = forgetting ? "λ = " + Shortest(settings.lambdas[e])
                           : "window of " + std::to_string(settings.windows[e - settings.lambdas.size()]);
    // A window's first estimate is at t = W + 1.
    const int first = forgetting ? 2 : settings.windows[e - settings.lambdas.size()] + 1;
    for (int i = 0; i < kept.count; ++i) {
      const int t = i == kept.count - 1 ? kept.last : kept.first + i * kept.stride;
      if (t < first) continue;
      std::array<double, 4> s = {0, 0, 0, 0};
      for (const PathSums& block : blocks) {
        for (int k = 0; k < 4; ++k) s[k] += block.sums[e][i][k];
      }
      const auto spread = [n](double sum, double squares) {
        return n > 1 ? std::sqrt(std::max(0.0, (squares - sum * sum / n) / (n - 1))) : 0.0;
      };
      path.t.push_back(t);
      path.mean_a.push_back(s[0] / n);
      path.std_a.push_back(spread(s[0], s[1]));
      path.mean_b.push_back(s[2] / n);
      path.std_b.push_back(spread(s[2], s[3]));
    }
  }
  return paths;
}

// ---------------------------------------------------------------------------
// Each experiment: its settings from the line, its runs and its summary.

// The tracking runs in blocks, each block's estimates summed on its own, so
// that the sums do not depend on the threads; the summary from the runs'
// measures in run order, as the lab takes them.
void ComputeTracking(const CommandLine& line, int threads, lab::RunWatch& watch, LabOutcome& out) {
  const lab::TrackingSettings settings = lab::TrackingFromLine(line);
  const std::vector<double> u = lab::LabInput(settings.samples + 2);
  const KeptSamples kept = Kept(settings.samples);
  const std::size_t estimators = settings.lambdas.size() + settings.windows.size();
  const int block_size = BlockSize(settings.runs);
  std::vector<PathSums> blocks(BlockCount(settings.runs));
  std::vector<lab::TrackingRun> runs(settings.runs);
  lab::Progress progress(watch, static_cast<int>(blocks.size()));
  lab::ParallelRuns(static_cast<int>(blocks.size()), threads, &progress, [&](int b) {
    PathSums& block = blocks[b];
    block.Start(kept, estimators);
    const int end = std::min(settings.runs, (b + 1) * block_size);
    for (int r = b * block_size; r < end; ++r) {
      if (progress.Stopped()) throw lab::RunsStopped{};
      runs[r] = lab::RunTrackingOnce(settings, u, r, &block);
    }
  });
  out.tables["tracking_summary.csv"] =
      lab::TrackingSummaryTable(settings, lab::SummariseTracking(settings, runs)).text();
  out.paths = TrackingPaths(settings, kept, blocks);
}

void ComputeBias(const CommandLine& line, int threads, lab::RunWatch& watch, LabOutcome& out) {
  const lab::BiasSettings settings = lab::BiasFromLine(line);
  lab::Progress progress(watch, settings.runs);
  const std::vector<lab::BiasRun> runs = lab::RunBias(settings, threads, &progress);
  out.tables["bias_summary.csv"] =
      lab::BiasSummaryTable(settings, lab::SummariseBias(settings, runs)).text();
}

void ComputeConvergence(const CommandLine& line, int threads, lab::RunWatch& watch,
                        LabOutcome& out) {
  const lab::ConvergenceSettings settings = lab::ConvergenceFromLine(line);
  lab::Progress progress(watch, settings.runs);
  const std::vector<lab::ConvergenceRun> runs = lab::RunConvergence(settings, threads, &progress);
  out.tables["convergence_summary.csv"] =
      lab::ConvergenceSummaryTable(settings, lab::SummariseConvergence(settings, runs)).text();
}

void ComputeOrder(const CommandLine& line, int threads, lab::RunWatch& watch, LabOutcome& out) {
  const lab::OrderSettings settings = lab::OrderFromLine(line);
  lab::Progress progress(watch, settings.runs);
  const std::vector<lab::OrderRun> runs = lab::RunOrder(settings, threads, &progress);
  out.tables["order_summary.csv"] =
      lab::OrderSummaryTable(settings, lab::CountOrders(settings, runs)).text();
}

using Compute = void (*)(const CommandLine&, int, lab::RunWatch&, LabOutcome&);

Compute ComputeOf(const std::string& experiment) {
  if (experiment == "tracking") return ComputeTracking;
  if (experiment == "bias") return ComputeBias;
  if (experiment == "convergence") return ComputeConvergence;
  if (experiment == "order") return ComputeOrder;
  throw CommandLineUsageError("no experiment " + experiment);
}

// The line parsed against sysid-lab's grammar, every value checked.
CommandLine CheckedLine(const std::vector<std::string>& arguments) {
  CommandLine line(lab::LabGrammar(), arguments);
  if (!line.usage_problem().empty()) throw CommandLineUsageError(line.usage_problem());
  if (line.command() == nullptr) throw CommandLineUsageError("no experiment");
  lab::CheckLabLine(line);
  return line;
}

}  // namespace

std::vector<std::string> LabArguments(
    const std::string& experiment, const std::vector<std::pair<std::string, std::string>>& values) {
  std::vector<std::string> arguments = {experiment};
  for (const auto& [flag, value] : values) {
    arguments.push_back("--" + flag);
    arguments.push_back(value);
  }
  return arguments;
}

long long ComputationSteps(const std::vector<std::string>& arguments) {
  try {
    const CommandLine line = CheckedLine(arguments);
    const int runs = lab::RunCount(line);
    return line.command()->name == "tracking" ? BlockCount(runs) : runs;
  } catch (const std::exception&) {
    return 1;
  }
}

LabOutcome ComputeLab(const std::vector<std::string>& arguments, int threads,
                      lab::RunWatch& watch) {
  const CommandLine line = CheckedLine(arguments);
  LabOutcome out;
  out.experiment = line.command()->name;
  out.arguments = arguments;
  out.command_line = lab::RepeatLine(line);
  out.runs = lab::RunCount(line);
  ComputeOf(out.experiment)(line, threads, watch, out);
  return out;
}

}  // namespace sysid::lab_window
