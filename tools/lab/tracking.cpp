#include "tracking.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <ostream>

#include "brevane.h"
#include "csv_table.h"
#include "lab_input.h"
#include "lab_output.h"
#include "dumarel.h"
#include "seeded_noise.h"
#include "text.h"

namespace sysid::lab {
namespace {

using dumarel::kSwitchSample;
using dumarel::kTrueParametersAfterSwitch;

// Follows one estimator's estimates sample by sample: the first sample after
// the switch inside the band, and the variance over the steady stretch.
class TrackingMeter {
 public:
  TrackingMeter(const TrackingSettings& settings)
      : band_(settings.band), steady_start_(settings.samples + 2 - settings.steady) {}

  void Add(int t, const std::array<double, 2>& theta) {
    if (entered_ < 0 && t >= kSwitchSample &&
        std::fabs(theta[0] - kTrueParametersAfterSwitch.a) / kTrueParametersAfterSwitch.a < band_ &&
        std::fabs(theta[1] - kTrueParametersAfterSwitch.b) / kTrueParametersAfterSwitch.b < band_) {
      entered_ = t - kSwitchSample;
    }
    if (t >= steady_start_) {
      // Welford's running mean and sum of squared deviations.
      ++count_;
      for (int i = 0; i < 2; ++i) {
        const double delta = theta[i] - mean_[i];
        mean_[i] += delta / count_;
        squares_[i] += delta * (theta[i] - mean_[i]);
      }
    }
  }

  TrackingMeasure Measure() const {
    return {entered_, squares_[0] / (count_ - 1), squares_[1] / (count_ - 1)};
  }

 private:
  double band_;
  int steady_start_;
  int entered_ = -1;
  int count_ = 0;
  double mean_[2] = {0, 0};
  double squares_[2] = {0, 0};
};

double Median(std::vector<double> values) {
  if (values.empty()) return std::numeric_limits<double>::quiet_NaN();
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

TrackingRun RunTrackingOnce(const TrackingSettings& settings, const std::vector<double>& u,
                            int run) {
  const int length = settings.samples + 2;
  const std::vector<double> v =
      SeededWhiteNoise(settings.seed + static_cast<std::uint64_t>(run), length, 0.0,
                       settings.variance);
  const std::vector<double> y = dumarel::SimulateSwitchingPlant(u, v);

  TrackingRun measures;
  measures.reserve(settings.lambdas.size() + settings.windows.size());
  for (double lambda : settings.lambdas) {
    dumarel::ForgettingFactorSettings rls_settings;
    rls_settings.lambda = lambda;
    dumarel::ForgettingFactorRls rls(rls_settings);
    TrackingMeter meter(settings);
    for (int t = 2; t < length; ++t) {
      const double phi[2] = {-y[t - 1], u[t - 1]};
      rls.Update(phi, y[t]);
      meter.Add(t, rls.theta());
    }
    measures.push_back(meter.Measure());
  }
  for (int window : settings.windows) {
    brevane::SlidingWindowLs estimator(u, y, window);
    TrackingMeter meter(settings);
    meter.Add(window + 1, estimator.theta());
    for (int k = window; k + 2 < length; ++k) {
      estimator.Step(k);
      meter.Add(k + 2, estimator.theta());
    }
    measures.push_back(meter.Measure());
  }
  return measures;
}

std::vector<TrackingRun> RunTracking(const TrackingSettings& settings, int threads,
                                     Progress* progress) {
  const std::vector<double> u = LabInput(settings.samples + 2);
  std::vector<TrackingRun> runs(settings.runs);
  ParallelRuns(settings.runs, threads, progress,
               [&](int r) { runs[r] = RunTrackingOnce(settings, u, r); });
  return runs;
}

std::vector<TrackingSummary> SummariseTracking(const TrackingSettings& settings,
                                               const std::vector<TrackingRun>& runs) {
  std::vector<TrackingSummary> summaries;
  const std::size_t estimators = settings.lambdas.size() + settings.windows.size();
  for (std::size_t e = 0; e < estimators; ++e) {
    TrackingSummary summary;
    const bool forgetting = e < settings.lambdas.size();
    summary.estimator = forgetting ? "forgetting" : "window";
    summary.setting = forgetting ? settings.lambdas[e] : settings.windows[e - settings.lambdas.size()];
    std::vector<double> samples;
    summary.never = 0;
    double sum_a = 0, sum_b = 0;
    for (const TrackingRun& run : runs) {
      const TrackingMeasure& m = run[e];
      if (m.samples < 0) ++summary.never;
      samples.push_back(m.samples < 0 ? std::numeric_limits<double>::infinity() : m.samples);
      sum_a += m.var_a;
      sum_b += m.var_b;
    }
    summary.median_samples = Median(samples);
    summary.mean_var_a = sum_a / runs.size();
    summary.mean_var_b = sum_b / runs.size();
    summaries.push_back(summary);
  }
  return summaries;
}

Command TrackingCommand() {
  return ExperimentCommand(
      "tracking", "200",
      // The steady stretch of two samples at least lies after the switch.
      {{"samples", "N", "900", "record length N: the targets y(2) .. y(N + 1); the switch is at 300",
        WholeNumber({kSwitchSample + 1}, {10000000})},
       {"variance", "V", "0.1", "variance of the white noise v", Number({0}, {1e6})},
       {"lambdas", "L", "1,0.99,0.98,0.95", "forgetting factors", NumbersAbove({0}, {1})},
       // A window's first estimate is at t = W + 1 and the record's last at
       // N + 1: the steady stretch holds two of them at least.
       {"windows", "W", "50,100,200,400", "sliding-window lengths",
        WholeNumbers({2}, {-1, "samples"})},
       {"band", "B", "0.05", "relative distance to (0.6, 0.3) that counts as tracked",
        NumberAbove({0}, {1})},
       // The steady stretch lies after the switch and holds two samples at least.
       {"steady", "S", "200", "samples at the end of the record over which the variance is taken",
        WholeNumber({2}, {1.0 - kSwitchSample, "samples"})}});
}

TrackingSettings TrackingFromLine(const CommandLine& line) {
  TrackingSettings s;
  s.runs = RunCount(line);
  s.seed = FirstSeed(line);
  s.samples = line.WholeNumber("samples");
  s.variance = line.Number("variance");
  s.lambdas = line.Numbers("lambdas");
  s.windows = line.WholeNumbers("windows");
  s.band = line.Number("band");
  s.steady = line.WholeNumber("steady");
  return s;
}

void TrackingExperiment(const CommandLine& line, const std::filesystem::path& folder, int threads,
                        std::ostream& out, std::ostream* terminal) {
  const TrackingSettings settings = TrackingFromLine(line);
  const std::vector<TrackingRun> runs = RunWithProgress(
      terminal, "tracking", settings.runs,
      [&](Progress* progress) { return RunTracking(settings, threads, progress); });
  const std::vector<TrackingSummary> summaries = SummariseTracking(settings, runs);

  CsvTable per_run({"run", "seed", "estimator", "setting", "samples", "var_a", "var_b"});
  for (int r = 0; r < settings.runs; ++r) {
    for (std::size_t e = 0; e < runs[r].size(); ++e) {
      const TrackingMeasure& m = runs[r][e];
      per_run.Row()
          .Cell(r)
          .Cell(settings.seed + static_cast<std::uint64_t>(r))
          .Cell(summaries[e].estimator)
          .Cell(summaries[e].setting)
          .Cell(m.samples)
          .Cell(m.var_a)
          .Cell(m.var_b);
    }
  }
  CsvTable summary({"estimator", "setting", "runs", "median_samples", "never", "mean_var_a",
                    "mean_var_b"});
  out << StrFormat("tracking: %d runs of %d samples, switch at %d, band %g, variance over the last %d\n",
                   settings.runs, settings.samples, kSwitchSample, settings.band, settings.steady);
  out << StrFormat("%-10s %8s %15s %6s %13s %13s\n", "estimator", "setting", "median samples",
                   "never", "var a", "var b");
  for (const TrackingSummary& s : summaries) {
    summary.Row()
        .Cell(s.estimator)
        .Cell(s.setting)
        .Cell(settings.runs)
        .Cell(s.median_samples)
        .Cell(s.never)
        .Cell(s.mean_var_a)
        .Cell(s.mean_var_b);
    out << StrFormat("%-10s %8g %15g %6d %13.6g %13.6g\n", s.estimator.c_str(), s.setting,
                     s.median_samples, s.never, s.mean_var_a, s.mean_var_b);
  }
  WriteLabFile(folder, "tracking_runs.csv", per_run.text());
  WriteLabFile(folder, "tracking_summary.csv", summary.text());
  WriteSettingsFile(folder, line, settings.seed, settings.runs);
}

}  // namespace sysid::lab
