// File: tracking.h
//
// The tracking experiment: Dumarel's switching plant, (a, b) = (0.8, 0.5)
// up to sample 299 and (0.6, 0.3) from sample 300 on, estimated by recursive
// least squares with several forgetting factors (Dumarel's estimator) and by
// least squares over sliding windows of several lengths (Brevane's).
//
// Each run draws its own noise, simulates N + 2 samples, and estimates on
// the targets y(2) .. y(N + 1). For every estimator it measures
//   samples  the samples after the switch until both estimates first lie
//            within the band (5 percent) of (0.6, 0.3): the first sample
//            t >= 300 inside it, less 300; -1 when that never happens
//   var_a, var_b
//            the variance of each estimate over the last `steady` samples
//            of the record (the steady state after the switch).

#ifndef SYSID_TOOLS_LAB_TRACKING_H_
#define SYSID_TOOLS_LAB_TRACKING_H_

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "count_histogram.h"
#include "csv_table.h"
#include "experiment.h"
#include "parallel_runs.h"

namespace sysid::lab {

struct TrackingSettings {
  int runs = 200;
  std::uint64_t seed = 1;
  int samples = 900;  // N: the targets y(2) .. y(N + 1)
  double variance = 0.1;
  std::vector<double> lambdas = {1.0, 0.99, 0.98, 0.95};
  std::vector<int> windows = {50, 100, 200, 400};
  double band = 0.05;
  int steady = 200;
};

// One estimator's measures in one run.
struct TrackingMeasure {
  int samples;  // -1: never within the band
  double var_a;
  double var_b;
  bool operator==(const TrackingMeasure&) const = default;
};

// The measures of one run: the forgetting factors in order, then the windows.
using TrackingRun = std::vector<TrackingMeasure>;

// The estimates of a run as they are formed: estimator e (the forgetting
// factors in order, then the windows) gives (a, b) at each sample t, a
// forgetting factor from t = 2, a window of W from t = W + 1 (its batch
// estimate), each estimator's in increasing t, up to N + 1.
class TrackingEstimates {
 public:
  virtual void Take(int estimator, int t, double a, double b) = 0;

 protected:
  ~TrackingEstimates() = default;
};

// Run `run` of the experiment (noise seed settings.seed + run) with the input
// u = LabInput(settings.samples + 2); each estimate also goes to `estimates`
// when it is given.
TrackingRun RunTrackingOnce(const TrackingSettings& settings, const std::vector<double>& u,
                            int run, TrackingEstimates* estimates = nullptr);

// Every run, on `threads` threads; result r is run r's.
std::vector<TrackingRun> RunTracking(const TrackingSettings& settings, int threads,
                                     Progress* progress = nullptr);

// The summary of each estimator over all runs.
struct TrackingSummary {
  std::string estimator;  // "forgetting" or "window"
  double setting;         // lambda or window length
  double median_samples;  // runs never within the band count as +infinity
  int never;              // runs never within the band
  double mean_var_a;
  double mean_var_b;
};
std::vector<TrackingSummary> SummariseTracking(const TrackingSettings& settings,
                                               const std::vector<TrackingRun>& runs);

// The summary of the runs taken so far, run by run in run order: exact
// medians from histograms of the samples, sums of the variances. Its memory
// does not grow with the number of runs.
class TrackingTally {
 public:
  explicit TrackingTally(const TrackingSettings& settings);
  void Add(const TrackingRun& run);
  std::vector<TrackingSummary> Summaries() const;

 private:
  std::vector<TrackingSummary> rows_;  // the names, settings and never counts
  std::vector<CountHistogram> samples_;
  std::vector<double> sum_a_, sum_b_;
  std::int64_t runs_ = 0;
};

// Every run, streamed: the runs go in blocks over `threads` threads and are
// taken in run order into a TrackingTally, so that memory does not grow with
// the number of runs; `rows`, when given, receives the runs table's rows in
// run order, a run or two at a time (each row starting a new line). The
// summaries.
using TrackingRows = std::function<void(const std::string& rows)>;
std::vector<TrackingSummary> StreamTracking(const TrackingSettings& settings, int threads,
                                            Progress* progress = nullptr,
                                            const TrackingRows& rows = nullptr);

// The table tracking_summary.csv of `summaries`.
CsvTable TrackingSummaryTable(const TrackingSettings& settings,
                              const std::vector<TrackingSummary>& summaries);

// The command "sysid-lab tracking" and the settings its line gives (checked).
Command TrackingCommand();
TrackingSettings TrackingFromLine(const CommandLine& line);

// Runs the experiment and writes tracking_runs.csv, tracking_summary.csv and
// tracking_settings.txt into `folder`; prints the summary on `out`.
void TrackingExperiment(const CommandLine& line, const std::filesystem::path& folder, int threads,
                        std::ostream& out, std::ostream* terminal);

}  // namespace sysid::lab

#endif  // SYSID_TOOLS_LAB_TRACKING_H_
