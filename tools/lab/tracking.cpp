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
#include "tracking_lanes.h"

namespace sysid::lab {
namespace {

using dumarel::kSwitchSample;
using dumarel::kTrueParametersAfterSwitch;

// The values at[index[l]], one a lane, formed in registers (a vector
// written lane by lane through memory and then read whole waits for the
// writes to reach the cache).
[[gnu::always_inline]] inline Lane Gather(const double* at, const int* index) {
  static_assert(kLanes == 4);
  return Lane{at[index[0]], at[index[1]], at[index[2]], at[index[3]]};
}

// The band test of one estimate, |theta - true| / true < band, on each
// parameter. Far from the edge of the band the difference alone decides it:
// below band * true (1 - 1e-9) the quotient rounds below the band, above
// band * true (1 + 1e-9) it rounds to the band or past it. Only a difference
// within that margin of the edge, or not a number, takes the division. A band
// too small for the margins to be normal numbers always takes it.
struct BandTest {
  Lane below[2];  // a difference under these is inside
  Lane above[2];  // a difference over these is outside
  Lane band;

  explicit BandTest(double relative) : band(Broadcast(relative)) {
    const double truth[2] = {kTrueParametersAfterSwitch.a, kTrueParametersAfterSwitch.b};
    const bool normal = relative >= 1e-290;
    for (int i = 0; i < 2; ++i) {
      below[i] = Broadcast(normal ? truth[i] * relative * (1.0 - 1e-9) : 0.0);
      above[i] = Broadcast(normal ? truth[i] * relative * (1.0 + 1e-9)
                                  : std::numeric_limits<double>::infinity());
    }
  }

  // The lanes whose estimate x lies within the band of (a, b).
  [[gnu::always_inline]] LaneMask Inside(const LaneState& x) const {
    constexpr double a = kTrueParametersAfterSwitch.a, b = kTrueParametersAfterSwitch.b;
    const Lane da = Abs(x.theta[0] - a), db = Abs(x.theta[1] - b);
    const LaneMask inside = (da < below[0]) & (db < below[1]);
    const LaneMask outside = (da > above[0]) | (db > above[1]);
    if (!AnyLane(~(inside | outside))) return inside;
    return (da / a < band) & (db / b < band);
  }
};

// Follows each lane's estimates sample by sample: the first sample after the
// switch inside the band, and the variance over the steady stretch (the last
// `steady` samples), by Welford's running mean and sum of squared deviations.
// A lane takes a sample only where `takes` says so.
struct LaneMeter {
  Lane entered = Broadcast(-1.0);  // samples after the switch; -1 until inside the band
  Lane count = {};
  Lane mean[2] = {};
  Lane squares[2] = {};

  [[gnu::always_inline]] void Add(int t, const LaneState& x, const LaneMask& takes,
                                  const BandTest& band, int steady_start) {
    if (t >= kSwitchSample) {
      // Only the lanes not yet inside need the test.
      const LaneMask waiting = takes & (entered < 0.0);
      if (AnyLane(waiting)) {
        const LaneMask enters = waiting & band.Inside(x);
        entered = enters ? Broadcast(t - kSwitchSample) : entered;
      }
    }
    if (t >= steady_start) {
      const Lane n = takes ? count + 1.0 : count;
      for (int i = 0; i < 2; ++i) {
        const Lane delta = x.theta[i] - mean[i];
        const Lane next_mean = mean[i] + delta / n;
        const Lane next_squares = squares[i] + delta * (x.theta[i] - next_mean);
        mean[i] = takes ? next_mean : mean[i];
        squares[i] = takes ? next_squares : squares[i];
      }
      count = n;
    }
  }

  TrackingMeasure Measure(int l) const {
    return {static_cast<int>(entered[l]), squares[0][l] / (count[l] - 1),
            squares[1][l] / (count[l] - 1)};
  }
};

// The estimators of kRecords runs (run[0], ...) into measures[0], ...: for
// each record, kLanes estimators of a kind side by side, lane l of record
// r's group g holding its estimator g * kLanes + l. All of them advance in
// the same pass over the records, each step of one record beside the same
// step of the other, so that the steps of different groups and records
// overlap in the processor; with kTaken, each estimate (of the one record)
// also goes to `estimates`. Inlined into the callers, once for each vector
// unit.
template <bool kTaken, int kRecords>
[[gnu::always_inline]] inline void TrackLanes(const TrackingSettings& settings,
                                              const std::vector<double>& u, const int* run,
                                              TrackingRun* measures, TrackingEstimates* estimates) {
  static_assert(!kTaken || kRecords == 1);
  const int length = settings.samples + 2;
  std::vector<double> y[kRecords];
  for (int r = 0; r < kRecords; ++r) {
    const std::vector<double> v =
        SeededWhiteNoise(settings.seed + static_cast<std::uint64_t>(run[r]), length, 0.0,
                         settings.variance);
    y[r] = dumarel::SimulateSwitchingPlant(u, v);
  }

  const int lambdas = static_cast<int>(settings.lambdas.size());
  const int windows = static_cast<int>(settings.windows.size());
  const int forgetting_groups = (lambdas + kLanes - 1) / kLanes;
  const int window_groups = (windows + kLanes - 1) / kLanes;
  const int steady_start = length - settings.steady;

  // Forgetting factors: theta(0) = 0 and P(0) = p0 I in every lane; a lane
  // past the last factor repeats the group's first.
  const dumarel::ForgettingFactorSettings start;
  struct Forgetting {
    LaneState x[kRecords];
    LaneMeter meter[kRecords];
    Lane lambda;
  };
  std::vector<Forgetting> forgetting(static_cast<std::size_t>(forgetting_groups));
  for (int g = 0; g < forgetting_groups; ++g) {
    for (int l = 0; l < kLanes; ++l) {
      const int e = std::min(g * kLanes + l, lambdas - 1);
      forgetting[g].lambda[l] = settings.lambdas[e];
      for (LaneState& x : forgetting[g].x) {
        x.p[0][l] = start.p0;
        x.p[1][l] = 0.0;
        x.p[2][l] = 0.0;
        x.p[3][l] = start.p0;
        x.theta[0][l] = start.theta0[0];
        x.theta[1][l] = start.theta0[1];
      }
    }
  }
  // Windows: each lane from its batch estimate over its first window; a lane
  // past the last window repeats the group's last. A window lane takes the
  // newest sample from k = W (t = W + 2) on; its batch estimate counts at
  // t = W + 1. oldest_y is the oldest sample's target of each lane at the
  // last step, whose negative is the oldest regressor's first element at
  // this one.
  struct Window {
    LaneState x[kRecords];
    LaneMeter meter[kRecords];
    Lane oldest_y[kRecords];
    Lane first_step;
    std::array<int, kLanes> width;
    int first_take;  // the group's first t = W + 1
  };
  std::vector<Window> window(static_cast<std::size_t>(window_groups));
  for (int g = 0; g < window_groups; ++g) {
    Window& w = window[g];
    for (int l = 0; l < kLanes; ++l) {
      const int e = std::min(g * kLanes + l, windows - 1);
      w.width[l] = settings.windows[e];
      w.first_step[l] = settings.windows[e] + 2;
      for (int r = 0; r < kRecords; ++r) {
        const brevane::SlidingWindowLs batch(u, y[r], settings.windows[e]);
        const std::array<double, 4> p = batch.p();
        for (int i = 0; i < 4; ++i) w.x[r].p[i][l] = p[i];
        w.x[r].theta[0][l] = batch.theta()[0];
        w.x[r].theta[1][l] = batch.theta()[1];
      }
    }
    w.first_take = *std::min_element(w.width.begin(), w.width.end()) + 1;
  }

  const BandTest band(settings.band);
  constexpr LaneMask kEveryLane = {-1, -1, -1, -1};
  for (int t = 2; t < length; ++t) {
    // The newest sample of each record: target y(t), regressor (-y(t-1), u(t-1)).
    Lane phi0[kRecords], newest[kRecords];
    for (int r = 0; r < kRecords; ++r) {
      phi0[r] = Broadcast(-y[r][t - 1]);
      newest[r] = Broadcast(y[r][t]);
    }
    const Lane phi1 = Broadcast(u[t - 1]);
    for (int g = 0; g < forgetting_groups; ++g) {
      Forgetting& f = forgetting[g];
      for (int r = 0; r < kRecords; ++r) ForgettingStep(f.x[r], f.lambda, phi0[r], phi1, newest[r]);
      for (int r = 0; r < kRecords; ++r) f.meter[r].Add(t, f.x[r], kEveryLane, band, steady_start);
      if (kTaken) {
        for (int l = 0; l < kLanes && g * kLanes + l < lambdas; ++l) {
          estimates->Take(g * kLanes + l, t, f.x[0].theta[0][l], f.x[0].theta[1][l]);
        }
      }
    }
    const Lane now = Broadcast(t);
    for (int g = 0; g < window_groups; ++g) {
      // Window step k = t - 2 where the lane's window has begun stepping (at
      // k = W): add the newest sample, then remove the oldest, t - W. A lane
      // steps only where it stepped or took its batch estimate at t - 1, so
      // its oldest_y from then is y(t - W - 1).
      Window& w = window[g];
      if (t < w.first_take) continue;
      const LaneMask stepping = now >= w.first_step;
      const LaneMask takes = stepping | (now == w.first_step - 1.0);
      int oldest[kLanes], before[kLanes];
      for (int l = 0; l < kLanes; ++l) {
        oldest[l] = std::max(t - w.width[l], 1);
        before[l] = oldest[l] - 1;
      }
      const Lane oldest1 = Gather(u.data(), before);
      LaneState next[kRecords];
      for (int r = 0; r < kRecords; ++r) next[r] = WindowUpdate(w.x[r], phi0[r], phi1, newest[r], 1.0);
      for (int r = 0; r < kRecords; ++r) {
        const Lane oldest_y = Gather(y[r].data(), oldest);
        next[r] = WindowUpdate(next[r], -w.oldest_y[r], oldest1, oldest_y, -1.0);
        w.oldest_y[r] = oldest_y;
      }
      for (int r = 0; r < kRecords; ++r) {
        LaneState& x = w.x[r];
        for (int i = 0; i < 4; ++i) x.p[i] = stepping ? next[r].p[i] : x.p[i];
        for (int i = 0; i < 2; ++i) x.theta[i] = stepping ? next[r].theta[i] : x.theta[i];
        w.meter[r].Add(t, x, takes, band, steady_start);
      }
      if (kTaken) {
        for (int l = 0; l < kLanes && g * kLanes + l < windows; ++l) {
          if (takes[l]) estimates->Take(lambdas + g * kLanes + l, t, w.x[0].theta[0][l], w.x[0].theta[1][l]);
        }
      }
    }
  }
  for (int r = 0; r < kRecords; ++r) {
    TrackingRun& m = measures[r];
    m.clear();
    m.reserve(static_cast<std::size_t>(lambdas + windows));
    for (int e = 0; e < lambdas; ++e) m.push_back(forgetting[e / kLanes].meter[r].Measure(e % kLanes));
    for (int e = 0; e < windows; ++e) m.push_back(window[e / kLanes].meter[r].Measure(e % kLanes));
  }
}

// Runs `run` and `run` + 1 side by side into measures[0] and measures[1],
// built for each vector unit as RunTrackingOnce is.
__attribute__((target_clones("avx2", "default"))) void RunTrackingPair(
    const TrackingSettings& settings, const std::vector<double>& u, int run,
    TrackingRun* measures) {
  const int runs[2] = {run, run + 1};
  TrackLanes<false, 2>(settings, u, runs, measures, nullptr);
}

}  // namespace

// Built for the machine's widest vector unit at run time, and for the
// baseline one; either gives the same bits. Without `estimates` the loop
// holds no step for them.
__attribute__((target_clones("avx2", "default"))) TrackingRun RunTrackingOnce(
    const TrackingSettings& settings, const std::vector<double>& u, int run,
    TrackingEstimates* estimates) {
  TrackingRun measures;
  if (estimates != nullptr) {
    TrackLanes<true, 1>(settings, u, &run, &measures, estimates);
  } else {
    TrackLanes<false, 1>(settings, u, &run, &measures, nullptr);
  }
  return measures;
}

namespace {

// Runs 2 i and 2 i + 1 side by side into runs[0] and runs[1], or the last run
// alone when the runs are odd in number; the number of runs. `progress` ticks
// here for the second of a pair, the first being counted by ParallelRuns.
int TrackPair(const TrackingSettings& settings, const std::vector<double>& u, int i,
              TrackingRun* runs, Progress* progress) {
  const int r = 2 * i;
  if (r + 1 == settings.runs) {
    runs[0] = RunTrackingOnce(settings, u, r);
    return 1;
  }
  RunTrackingPair(settings, u, r, runs);
  if (progress != nullptr) progress->Tick();
  return 2;
}

}  // namespace

std::vector<TrackingRun> RunTracking(const TrackingSettings& settings, int threads,
                                     Progress* progress) {
  const std::vector<double> u = LabInput(settings.samples + 2);
  std::vector<TrackingRun> runs(settings.runs);
  ParallelRuns((settings.runs + 1) / 2, threads, progress,
               [&](int i) { TrackPair(settings, u, i, &runs[2 * i], progress); });
  return runs;
}

TrackingTally::TrackingTally(const TrackingSettings& settings) {
  const std::size_t estimators = settings.lambdas.size() + settings.windows.size();
  for (std::size_t e = 0; e < estimators; ++e) {
    TrackingSummary summary{};
    const bool forgetting = e < settings.lambdas.size();
    summary.estimator = forgetting ? "forgetting" : "window";
    summary.setting = forgetting ? settings.lambdas[e] : settings.windows[e - settings.lambdas.size()];
    rows_.push_back(summary);
  }
  samples_.resize(estimators);
  sum_a_.assign(estimators, 0.0);
  sum_b_.assign(estimators, 0.0);
}

void TrackingTally::Add(const TrackingRun& run) {
  ++runs_;
  for (std::size_t e = 0; e < rows_.size(); ++e) {
    const TrackingMeasure& m = run[e];
    samples_[e].Add(m.samples);
    sum_a_[e] += m.var_a;
    sum_b_[e] += m.var_b;
  }
}

std::vector<TrackingSummary> TrackingTally::Summaries() const {
  std::vector<TrackingSummary> summaries = rows_;
  for (std::size_t e = 0; e < summaries.size(); ++e) {
    summaries[e].median_samples = samples_[e].Median();
    summaries[e].never = static_cast<int>(samples_[e].never());
    summaries[e].mean_var_a = sum_a_[e] / static_cast<double>(runs_);
    summaries[e].mean_var_b = sum_b_[e] / static_cast<double>(runs_);
  }
  return summaries;
}

std::vector<TrackingSummary> SummariseTracking(const TrackingSettings& settings,
                                               const std::vector<TrackingRun>& runs) {
  TrackingTally tally(settings);
  for (const TrackingRun& run : runs) tally.Add(run);
  return tally.Summaries();
}

CsvTable TrackingSummaryTable(const TrackingSettings& settings,
                              const std::vector<TrackingSummary>& summaries) {
  CsvTable table({"estimator", "setting", "runs", "median_samples", "never", "mean_var_a",
                  "mean_var_b"});
  for (const TrackingSummary& s : summaries) {
    table.Row()
        .Cell(s.estimator)
        .Cell(s.setting)
        .Cell(settings.runs)
        .Cell(s.median_samples)
        .Cell(s.never)
        .Cell(s.mean_var_a)
        .Cell(s.mean_var_b);
  }
  return table;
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

std::vector<TrackingSummary> StreamTracking(const TrackingSettings& settings, int threads,
                                            Progress* progress, const TrackingRows& rows) {
  const std::vector<double> u = LabInput(settings.samples + 2);
  TrackingTally tally(settings);
  const std::vector<TrackingSummary> names = tally.Summaries();
  // The runs go two at a time; each pair's rows are formatted on its own thread.
  struct Done {
    TrackingRun measures[2];
    int count = 0;
    std::string rows;
  };
  StreamRuns<Done>(
      (settings.runs + 1) / 2, threads, progress,
      [&](int i) {
        Done done;
        done.count = TrackPair(settings, u, i, done.measures, progress);
        if (!rows) return done;
        CsvTable table;
        for (int k = 0; k < done.count; ++k) {
          const int r = 2 * i + k;
          for (std::size_t e = 0; e < done.measures[k].size(); ++e) {
            const TrackingMeasure& m = done.measures[k][e];
            table.Row()
                .Cell(r)
                .Cell(settings.seed + static_cast<std::uint64_t>(r))
                .Cell(names[e].estimator)
                .Cell(names[e].setting)
                .Cell(m.samples)
                .Cell(m.var_a)
                .Cell(m.var_b);
          }
        }
        done.rows = table.text();
        return done;
      },
      [&](int, const Done& done) {
        for (int k = 0; k < done.count; ++k) tally.Add(done.measures[k]);
        if (rows) rows(done.rows);
      });
  return tally.Summaries();
}

void TrackingExperiment(const CommandLine& line, const std::filesystem::path& folder, int threads,
                        std::ostream& out, std::ostream* terminal) {
  const TrackingSettings settings = TrackingFromLine(line);
  // The runs table streams to its file in run order as the blocks of runs finish.
  StreamedLabFile per_run(folder, "tracking_runs.csv");
  per_run.Append(CsvTable({"run", "seed", "estimator", "setting", "samples", "var_a", "var_b"}).text());
  const std::vector<TrackingSummary> summaries =
      RunWithProgress(terminal, "tracking", settings.runs, [&](Progress* progress) {
        return StreamTracking(settings, threads, progress,
                              [&](const std::string& rows) { per_run.Append(rows); });
      });

  out << StrFormat("tracking: %d runs of %d samples, switch at %d, band %g, variance over the last %d\n",
                   settings.runs, settings.samples, kSwitchSample, settings.band, settings.steady);
  out << StrFormat("%-10s %8s %15s %6s %13s %13s\n", "estimator", "setting", "median samples",
                   "never", "var a", "var b");
  for (const TrackingSummary& s : summaries) {
    out << StrFormat("%-10s %8g %15g %6d %13.6g %13.6g\n", s.estimator.c_str(), s.setting,
                     s.median_samples, s.never, s.mean_var_a, s.mean_var_b);
  }
  per_run.Finish();
  WriteLabFile(folder, "tracking_summary.csv", TrackingSummaryTable(settings, summaries).text());
  WriteSettingsFile(folder, line, settings.seed, settings.runs);
}

}  // namespace sysid::lab
