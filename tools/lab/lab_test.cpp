#include "lab.h"

#include <omp.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <cmath>
#include <iterator>
#include <limits>
#include <numeric>
#include <random>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/temp_dir.h"
#include "bias.h"
#include "count_histogram.h"
#include "robust_spread.h"
#include "run_columns.h"
#include "brevane.h"
#include "dumarel.h"
#include "seeded_noise.h"
#include "convergence.h"
#include "lab_input.h"
#include "tracking.h"
#include "order.h"
#include "text_file.h"

namespace sysid::lab {
namespace {

using ::sysid::testing::ReadFile;
using ::sysid::testing::SplitLines;
using ::sysid::testing::TempDir;

std::string StrFormatForTest(double variance, int estimator, int parameter) {
  return "variance " + std::to_string(variance) + " " + kColouredEstimatorNames[estimator] + " " +
         kPlantParameterNames[parameter];
}

struct Result {
  int status;
  std::string out, err;
};

Result Lab(const TempDir& dir, std::vector<std::string> args) {
  std::ostringstream out, err;
  const int status = RunLab(args, dir.path(), out, err);
  return {status, out.str(), err.str()};
}

TEST(Tracking, SameResultsWithOneThreadAndWithAll) {
  TrackingSettings settings;
  settings.runs = 47;
  settings.seed = 77;
  const std::vector<TrackingRun> one = RunTracking(settings, 1);
  const std::vector<TrackingRun> all = RunTracking(settings, std::max(4, omp_get_max_threads()));
  ASSERT_EQ(one.size(), 47u);
  EXPECT_EQ(one, all);
  // A run depends on its seed alone: each of a pair run side by side, and the
  // last run, alone, are what the run gives by itself.
  for (int r : {4, 5, 46}) EXPECT_EQ(RunTrackingOnce(settings, LabInput(902), r), one[r]) << r;
}

// The streamed summary, over more runs than a block, is the summary of all
// runs kept, on one thread and on many, and its rows come in run order.
TEST(Tracking, StreamedSummaryIsThatOfAllRunsOnAnyThreads) {
  TrackingSettings settings;
  settings.runs = kStreamBlock + 37;
  settings.samples = 400;
  settings.steady = 50;
  settings.windows = {50, 100};
  const std::vector<TrackingRun> runs = RunTracking(settings, omp_get_max_threads());
  const std::vector<TrackingSummary> all = SummariseTracking(settings, runs);
  for (int threads : {1, std::max(4, omp_get_max_threads())}) {
    SCOPED_TRACE(threads);
    std::string rows;
    const std::vector<TrackingSummary> streamed =
        StreamTracking(settings, threads, nullptr, [&](const std::string& r) { rows += r; });
    ASSERT_EQ(streamed.size(), all.size());
    for (std::size_t e = 0; e < all.size(); ++e) {
      EXPECT_EQ(streamed[e].median_samples, all[e].median_samples) << e;
      EXPECT_EQ(streamed[e].never, all[e].never) << e;
      EXPECT_EQ(streamed[e].mean_var_a, all[e].mean_var_a) << e;
      EXPECT_EQ(streamed[e].mean_var_b, all[e].mean_var_b) << e;
    }
    const std::vector<std::string> lines = SplitLines(rows.substr(1));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(settings.runs) * 6);
    for (int r : {0, kStreamBlock - 1, kStreamBlock, settings.runs - 1}) {
      EXPECT_THAT(lines[static_cast<std::size_t>(r) * 6],
                  ::testing::StartsWith(std::to_string(r) + "," + std::to_string(r + 1) + ",forgetting,1,"));
    }
  }
}

// The robust figures: the median, 1.4826 median absolute deviations, and
// the values beyond five of them, which one wild value cannot move.
TEST(Robust, MedianSpreadAndTheValuesBeyondFiveSpreads) {
  struct Case {
    std::vector<double> values;
    double median, spread;
    int beyond;
  } cases[] = {
      {{1, 2, 3, 4, 100}, 3, kMadToStd, 1},
      {{4, 1, 3, 2}, 2.5, kMadToStd, 0},
      {{5, 5, 5}, 5, 0, 0},
      {{-0.54, 0.001, -0.002, 0.0, 0.003, -0.001, 0.002}, 0.0, 0.002 * kMadToStd, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.values));
    const RobustFigures r = Robust(c.values);
    EXPECT_EQ(r.median, c.median);
    EXPECT_DOUBLE_EQ(r.spread, c.spread);
    EXPECT_EQ(r.beyond, c.beyond);
  }
  EXPECT_TRUE(std::isnan(Robust({}).median));
}

// The same double, to the last bit.
#define EXPECT_SAME_DOUBLE(a, b) \
  EXPECT_EQ(std::bit_cast<std::uint64_t>(a), std::bit_cast<std::uint64_t>(b)) << (a) << " " << (b)

void ExpectSameFigures(const RobustFigures& a, const RobustFigures& b) {
  EXPECT_SAME_DOUBLE(a.median, b.median);
  EXPECT_SAME_DOUBLE(a.spread, b.spread);
  EXPECT_EQ(a.beyond, b.beyond);
}

// Columns held in a temporary file give, to the last bit, the sums, the
// squared deviations and the robust figures that Robust() gives in memory:
// odd and even counts, ties, negative values, magnitudes from 1e-300 to
// 1e300, one value repeated, wild values among close ones, and more rows
// than one read of the file. A budget of 0 selects by keys alone; the
// others hold the last few candidates.
TEST(RunColumns, FromTheFileAsInMemory) {
  std::mt19937_64 random(7);
  std::normal_distribution<double> normal;
  std::uniform_real_distribution<double> uniform(-300, 300);
  const auto close_with_wild = [&](int n) {
    std::vector<double> v;
    for (int i = 0; i < n; ++i) v.push_back(i % 997 == 5 ? -0.54 : -1.5 + 0.01 * normal(random));
    return v;
  };
  const auto wide = [&](int n) {
    std::vector<double> v;
    for (int i = 0; i < n; ++i) v.push_back((i % 2 ? -1 : 1) * std::pow(10.0, uniform(random)));
    return v;
  };
  const auto ties = [&](int n) {
    std::vector<double> v;
    for (int i = 0; i < n; ++i) v.push_back(std::array{-2.0, -0.5, 0.5, 3.0}[random() % 4]);
    return v;
  };
  struct Case {
    const char* name;
    std::vector<double> values;
  } cases[] = {
      {"one", {0.7}},
      {"two", {0.7, -3.25}},
      {"one value repeated", std::vector<double>(6, 0.25)},
      {"close with wild, odd", close_with_wild(1001)},
      {"close with wild, even", close_with_wild(2000)},
      {"wide, odd", wide(999)},
      {"wide, even", wide(1000)},
      {"ties, odd", ties(777)},
      {"ties, even", ties(778)},
      {"more than a read", close_with_wild(100001)},
  };
  constexpr std::size_t kColumns = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Column 0 the values, 1 their negatives three times over, 2 the values
    // to two decimals (ties; + 0.0 makes a -0 +0: where a column holds both
    // zeros, either may be the median in memory).
    std::array<std::vector<double>, kColumns> column;
    for (double v : c.values) {
      column[0].push_back(v);
      column[1].push_back(-3 * v);
      column[2].push_back(std::round(v * 100) / 100 + 0.0);
    }
    const std::vector<double> centres = {0.5, -1, 0};
    for (std::size_t budget : {std::size_t{0}, kColumns * 8 * 5, kColumns * 8 * 64}) {
      SCOPED_TRACE(budget);
      TempDir dir;
      RunColumns columns(kColumns, dir.path(), budget);
      for (std::size_t r = 0; r < c.values.size(); ++r) {
        columns.Append(std::array{column[0][r], column[1][r], column[2][r]});
      }
      EXPECT_EQ(columns.on_file(), c.values.size() * kColumns * 8 > budget);
      EXPECT_TRUE(std::filesystem::is_empty(dir.path()));  // the file is unlinked
      const std::vector<double> deviations = columns.SquaredDeviations(centres);
      const std::vector<RobustFigures> figures = columns.Robust();
      for (std::size_t k = 0; k < kColumns; ++k) {
        SCOPED_TRACE(k);
        double sum = 0, squares = 0, deviation = 0;
        for (double v : column[k]) {
          sum += v;
          squares += v * v;
          deviation += (v - centres[k]) * (v - centres[k]);
        }
        EXPECT_SAME_DOUBLE(columns.Sums()[k], sum);
        EXPECT_SAME_DOUBLE(columns.SumsOfSquares()[k], squares);
        EXPECT_SAME_DOUBLE(deviations[k], deviation);
        ExpectSameFigures(figures[k], Robust(column[k]));
      }
    }
  }
}

// A temporary file that cannot be made is one line naming its folder.
TEST(RunColumns, AFileThatCannotBeMadeNamesItsFolder) {
  TempDir dir;
  RunColumns columns(2, dir / "gone", 0);
  try {
    columns.Append(std::array{1.0, 2.0});
    FAIL() << "no error";
  } catch (const LabError& e) {
    EXPECT_EQ(e.message, "cannot write the temporary file of the summary in " +
                             (dir / "gone").string() + ": No such file or directory");
  }
}

// The histogram's median is the median of the sorted values, never as
// +infinity: the middle one, or the mean of the middle two.
TEST(CountHistogram, MedianIsThatOfTheSortedValues) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::vector<int> values;
    double median;
  } cases[] = {
      {{7}, 7}, {{3, 0}, 1.5}, {{5, 2, 9}, 5}, {{4, -1}, inf}, {{-1, 2, -1}, inf},
      {{2, -1, 6}, 6}, {{0, 0, 1, 1}, 0.5}, {{40, 1, 3, 2}, 2.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.values));
    CountHistogram histogram;
    for (int v : c.values) histogram.Add(v);
    EXPECT_EQ(histogram.Median(), c.median);
    EXPECT_EQ(histogram.never(), std::count(c.values.begin(), c.values.end(), -1));
  }
  EXPECT_TRUE(std::isnan(CountHistogram().Median()));
}

// The estimators laid side by side in lanes give, to the last bit, what
// Dumarel's and Brevane's scalar estimators give one at a time, whatever
// lanes are left over past the last factor or window.
TEST(Tracking, LanesGiveTheScalarEstimatorsResults) {
  TrackingSettings settings;
  settings.samples = 700;
  settings.lambdas = {1.0, 0.99, 0.98, 0.95, 0.9};
  settings.windows = {20, 300, 699};
  const int length = settings.samples + 2;
  const std::vector<double> u = LabInput(length);
  for (int run : {0, 3}) {
    SCOPED_TRACE(run);
    const std::vector<double> y = dumarel::SimulateSwitchingPlant(
        u, SeededWhiteNoise(settings.seed + run, length, 0.0, settings.variance));
    // Each estimator's estimates and the sample t of the first.
    std::vector<std::vector<std::array<double, 2>>> expected;
    std::vector<int> first_sample;
    for (double lambda : settings.lambdas) {
      dumarel::ForgettingFactorSettings rls_settings;
      rls_settings.lambda = lambda;
      expected.push_back(dumarel::ForgettingFactorTrajectory(u, y, length - 2, rls_settings));
      first_sample.push_back(2);
    }
    for (int window : settings.windows) {
      brevane::SlidingWindowLs estimator(u, y, window);
      expected.emplace_back(1, estimator.theta());
      first_sample.push_back(window + 1);
      for (int k = window; k + 2 < length; ++k) {
        estimator.Step(k);
        expected.back().push_back(estimator.theta());
      }
    }
    // The bands: the default; the edge of the forgetting factor 0.95, its
    // nearest approach to (0.6, 0.3) after the switch, where the strict test
    // leaves it outside, and one step above, where it enters there; a band
    // too small for the difference alone to decide the test.
    double edge = std::numeric_limits<double>::infinity();
    for (std::size_t i = 300 - 2; i < expected[3].size(); ++i) {
      edge = std::min(edge, std::max(std::fabs(expected[3][i][0] - 0.6) / 0.6,
                                     std::fabs(expected[3][i][1] - 0.3) / 0.3));
    }
    for (const double band : {0.05, edge, std::nextafter(edge, 1.0), 1e-300}) {
      SCOPED_TRACE(band);
      settings.band = band;
      // Every estimate as the run forms it, and the same measures with them taken.
      struct Taken : TrackingEstimates {
        std::vector<std::vector<std::array<double, 2>>> theta;
        std::vector<std::vector<int>> t;
        void Take(int e, int sample, double a, double b) override {
          theta.resize(std::max<std::size_t>(theta.size(), e + 1));
          t.resize(theta.size());
          theta[e].push_back({a, b});
          t[e].push_back(sample);
        }
      } taken;
      const TrackingRun measures = RunTrackingOnce(settings, u, run, &taken);
      EXPECT_EQ(RunTrackingOnce(settings, u, run), measures);
      ASSERT_EQ(measures.size(), expected.size());
      ASSERT_EQ(taken.theta.size(), expected.size());
      for (std::size_t e = 0; e < expected.size(); ++e) {
        EXPECT_EQ(taken.theta[e], expected[e]) << e;
        std::vector<int> samples(expected[e].size());
        std::iota(samples.begin(), samples.end(), first_sample[e]);
        EXPECT_EQ(taken.t[e], samples) << e;
      }
      for (std::size_t e = 0; e < expected.size(); ++e) {
        // The measures of the trajectory: the variance over the steady
        // stretch, taken as the lanes take it, must match bit for bit.
        double mean[2] = {0, 0}, squares[2] = {0, 0};
        int count = 0;
        for (std::size_t i = 0; i < expected[e].size(); ++i) {
          if (first_sample[e] + static_cast<int>(i) < length - settings.steady) continue;
          ++count;
          for (int j = 0; j < 2; ++j) {
            const double delta = expected[e][i][j] - mean[j];
            mean[j] += delta / count;
            squares[j] += delta * (expected[e][i][j] - mean[j]);
          }
        }
        int entered = -1;
        for (std::size_t i = 0; i < expected[e].size() && entered < 0; ++i) {
          const int t = first_sample[e] + static_cast<int>(i);
          if (t >= 300 && std::fabs(expected[e][i][0] - 0.6) / 0.6 < settings.band &&
              std::fabs(expected[e][i][1] - 0.3) / 0.3 < settings.band) {
            entered = t - 300;
          }
        }
        EXPECT_EQ(measures[e].samples, entered) << e;
        EXPECT_EQ(measures[e].var_a, squares[0] / (count - 1)) << e;
        EXPECT_EQ(measures[e].var_b, squares[1] / (count - 1)) << e;
      }
      if (band == edge) {
        EXPECT_EQ(measures[3].samples, -1);
      } else if (band > edge && band < 0.05) {
        EXPECT_GE(measures[3].samples, 0);
      }
    }
  }
}

// Over 200 runs of the default experiment: a smaller forgetting factor or a
// shorter window comes within 5 percent of the new parameters sooner (median
// samples after the switch) and has the larger steady-state variance, by more
// than three standard errors of the difference of the mean variances.
TEST(Tracking, AWatchCountsTheRunsAndStopsThoseNotStarted) {
  TrackingSettings settings;
  settings.runs = 41;  // pairs of runs and a last one alone
  RunWatch watch;
  Progress counted(watch, settings.runs);
  EXPECT_EQ(RunTracking(settings, 4, &counted), RunTracking(settings, 4));
  EXPECT_EQ(watch.done.load(), settings.runs);

  RunWatch stopped;
  stopped.stop = true;
  Progress asked_to_stop(stopped, settings.runs);
  EXPECT_THROW((void)RunTracking(settings, 4, &asked_to_stop), RunsStopped);
  EXPECT_EQ(stopped.done.load(), 0);
}

TEST(Tracking, FasterTrackingCostsVariance) {
  TrackingSettings settings;
  const std::vector<TrackingRun> runs = RunTracking(settings, omp_get_max_threads());
  const std::vector<TrackingSummary> summary = SummariseTracking(settings, runs);
  ASSERT_EQ(summary.size(), 8u);
  // Order each family from the slowest (lambda 1, window 400) to the fastest.
  const std::vector<std::vector<std::size_t>> families = {{0, 1, 2, 3}, {7, 6, 5, 4}};
  for (const auto& family : families) {
    for (std::size_t i = 0; i + 1 < family.size(); ++i) {
      const std::size_t slow = family[i], fast = family[i + 1];
      SCOPED_TRACE(summary[slow].estimator + " " + std::to_string(summary[slow].setting) + " vs " +
                   std::to_string(summary[fast].setting));
      EXPECT_LT(summary[fast].median_samples, summary[slow].median_samples);
      double sum = 0, sum_sq = 0;
      for (const TrackingRun& run : runs) {
        const double d = (run[fast].var_a + run[fast].var_b) - (run[slow].var_a + run[slow].var_b);
        sum += d;
        sum_sq += d * d;
      }
      const double n = runs.size();
      const double mean = sum / n;
      const double se = std::sqrt((sum_sq / n - mean * mean) / (n - 1));
      EXPECT_GT(mean, 3 * se);
    }
  }
  EXPECT_EQ(summary[4].never, 0);  // a window of 50 always catches up
}

// On coloured noise plain least squares is biased: its mean lies more than
// three standard errors from the truth; recursive and one-shot extended least
// squares and instrumental variables lie within three (records of 4000
// samples, where their own finite-record bias is below the standard error of
// 100 runs).
TEST(Bias, OnlyPlainLeastSquaresIsBiased) {
  BiasSettings settings;
  settings.runs = 100;
  settings.samples = 4000;
  settings.variances = {0.1, 0.5};
  const std::vector<BiasRun> runs = RunBias(settings, omp_get_max_threads());
  const BiasStatistics statistics = SummariseBias(settings, runs);
  for (std::size_t level = 0; level < settings.variances.size(); ++level) {
    for (int e = 0; e < kColouredEstimators; ++e) {
      for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(StrFormatForTest(settings.variances[level], e, p));
        const EstimateStatistics& s = statistics[level][e][p];
        const double distance = std::fabs(s.mean - ColouredTruth()[p]) / s.se;
        if (e == 0 && p != 2) {
          EXPECT_GT(distance, 3.0);  // the output coefficients and b2 absorb the noise
        } else if (e != 0) {
          EXPECT_LT(distance, 3.0);
        }
      }
    }
  }
  EXPECT_EQ(RunBias(settings, 1), runs);
}

// At the shortest record taken the long model has one row more than its
// parameters: every estimator's mean lies near the truth (at one sample
// fewer, an exact fit, one-shot extended least squares was off by 2.6 in a1
// and 13 in b2).
TEST(Bias, TheShortestRecordGivesEstimatesNearTheTruth) {
  BiasSettings settings;
  settings.runs = 100;
  settings.samples = kMinColouredLength;
  settings.variances = {0.1};
  const BiasStatistics statistics = SummariseBias(settings, RunBias(settings, omp_get_max_threads()));
  for (int e = 0; e < kColouredEstimators; ++e) {
    for (int p = 0; p < 4; ++p) {
      SCOPED_TRACE(StrFormatForTest(0.1, e, p));
      EXPECT_NEAR(statistics[0][e][p].mean, ColouredTruth()[p], 0.15);
    }
  }
}

// The bias and convergence summaries of estimates held in a temporary file
// are those of the runs in memory, to the last bit.
TEST(Summaries, FromTheFileAreThoseOfTheRuns) {
  TempDir dir;
  BiasSettings bias;
  bias.runs = 41;
  bias.samples = 100;
  bias.variances = {0.1, 1};
  const std::vector<BiasRun> bias_runs = RunBias(bias, omp_get_max_threads());
  RunColumns bias_columns(bias.variances.size() * kColouredEstimators * 4, dir.path(), 0);
  for (const BiasRun& run : bias_runs) {
    std::vector<double> row;
    for (const auto& level : run) {
      for (const PlantEstimate& estimate : level) row.insert(row.end(), estimate.begin(), estimate.end());
    }
    bias_columns.Append(row);
  }
  ASSERT_TRUE(bias_columns.on_file());
  const BiasStatistics from_file = SummariseBias(bias, bias_columns);
  const BiasStatistics in_memory = SummariseBias(bias, bias_runs);
  for (std::size_t level = 0; level < bias.variances.size(); ++level) {
    for (int e = 0; e < kColouredEstimators; ++e) {
      for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(StrFormatForTest(bias.variances[level], e, p));
        const EstimateStatistics &a = from_file[level][e][p], &b = in_memory[level][e][p];
        EXPECT_SAME_DOUBLE(a.mean, b.mean);
        EXPECT_SAME_DOUBLE(a.std, b.std);
        EXPECT_SAME_DOUBLE(a.se, b.se);
        ExpectSameFigures(a.robust, b.robust);
      }
    }
  }

  ConvergenceSettings convergence;
  convergence.runs = 30;
  convergence.lengths = {100, 300};
  const std::vector<ConvergenceRun> convergence_runs =
      RunConvergence(convergence, omp_get_max_threads());
  RunColumns convergence_columns(convergence.lengths.size() * kColouredEstimators, dir.path(), 0);
  for (const ConvergenceRun& run : convergence_runs) {
    std::vector<double> row;
    for (const auto& errors : run) row.insert(row.end(), errors.begin(), errors.end());
    convergence_columns.Append(row);
  }
  ASSERT_TRUE(convergence_columns.on_file());
  const ConvergenceSummary a = SummariseConvergence(convergence, convergence_columns);
  const ConvergenceSummary b = SummariseConvergence(convergence, convergence_runs);
  for (std::size_t l = 0; l < convergence.lengths.size(); ++l) {
    for (int e = 0; e < kColouredEstimators; ++e) {
      EXPECT_SAME_DOUBLE(a.rms[l][e], b.rms[l][e]);
      ExpectSameFigures(a.robust[l][e], b.robust[l][e]);
    }
  }
}

// The rms error of both extended least squares and of instrumental variables falls
// as 1/sqrt(N) (log-log slope near -1/2); that of plain least squares levels
// off at its bias.
TEST(Convergence, ConsistentEstimatorsFallAsOneOverRootN) {
  ConvergenceSettings settings;
  const std::vector<ConvergenceRun> runs = RunConvergence(settings, omp_get_max_threads());
  const ConvergenceSummary summary = SummariseConvergence(settings, runs);
  EXPECT_GT(summary.slope[0], -0.25);
  for (int e : {1, 2, 3}) {
    SCOPED_TRACE(kColouredEstimatorNames[e]);
    EXPECT_NEAR(summary.slope[e], -0.5, 0.12);
  }
  EXPECT_GT(summary.rms.back()[0], 3 * summary.rms.back()[2]);
  EXPECT_EQ(RunConvergence(settings, 1), runs);
}

// One record length, or one length given again, has no slope: the summary
// says "none" where it once printed 0.000.
TEST(Convergence, OneRecordLengthHasNoSlope) {
  for (const char* lengths : {"100", "100,100,100"}) {
    SCOPED_TRACE(lengths);
    TempDir dir;
    const Result r = Lab(dir, {"convergence", "--runs", "3", "--lengths", lengths});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.out, ::testing::HasSubstr(
                           "\nlog-log slope         none         none         none         none"));
  }
}

// At low noise and N = 1000 the AIC order recursion and the pure AIC search
// pick the true order 5 (the pair (5, 5)) in at least 90 percent of the runs.
// The F-test never picks an order below 5, but takes the highest order whose
// t(n) exceeds 3: each of t(6) .. t(10) is then about chi-square(2)/2, above 3
// with probability e^-3, so it keeps order 5 in (1 - e^-3)^5 = 77 percent of
// the runs (within three standard errors), whatever N.
TEST(Order, AicFindsTheTrueOrderAndTheFTestOverfitsAtItsLevel) {
  OrderSettings settings;
  settings.runs = 200;
  settings.lengths = {1000};
  settings.variances = {0.01};
  const std::vector<OrderRun> runs = RunOrder(settings, omp_get_max_threads());
  int aic_true = 0, pure_true = 0, ftest_true = 0, ftest_below = 0;
  for (const OrderRun& run : runs) {
    aic_true += run[0][0][0] == OrderChoice{kTrueOrder, kTrueOrder};
    ftest_true += run[0][0][1] == OrderChoice{kTrueOrder, kTrueOrder};
    ftest_below += run[0][0][1].order() < kTrueOrder;
    pure_true += run[0][0][2] == OrderChoice{kTrueOrder, kTrueOrder};
  }
  const double n = settings.runs;
  EXPECT_GE(aic_true / n, 0.9);
  EXPECT_GE(pure_true / n, 0.9);
  EXPECT_EQ(ftest_below, 0);
  const double expected = std::pow(1 - std::exp(-3.0), 5);
  EXPECT_NEAR(ftest_true / n, expected, 3 * std::sqrt(expected * (1 - expected) / n));
  EXPECT_EQ(RunOrder(settings, 1), runs);
}

TEST(Lab, TrackingWritesRepeatableFiles) {
  TempDir dir;
  const std::vector<std::string> args = {"tracking", "--runs=6", "--samples", "500",
                                         "--seed", "9", "--out", "results", "--threads", "3"};
  const Result first = Lab(dir, args);
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err, "");
  EXPECT_THAT(first.out, ::testing::HasSubstr("tracking: 6 runs of 500 samples"));
  const std::string runs = ReadFile(dir / "results" / "tracking_runs.csv");
  const std::vector<std::string> lines = SplitLines(runs);
  ASSERT_EQ(lines.size(), 1 + 6 * 8u);
  EXPECT_EQ(lines[0], "run,seed,estimator,setting,samples,var_a,var_b");
  EXPECT_THAT(lines[1], ::testing::StartsWith("0,9,forgetting,1,"));
  EXPECT_THAT(lines[48], ::testing::StartsWith("5,14,window,400,"));
  EXPECT_EQ(SplitLines(ReadFile(dir / "results" / "tracking_summary.csv")).size(), 9u);

  // The settings file repeats the run; one thread gives the same files.
  const std::vector<std::string> settings =
      SplitLines(ReadFile(dir / "results" / "tracking_settings.txt"));
  ASSERT_EQ(settings.size(), 2u);
  EXPECT_EQ(settings[1], "seeds 9 .. 14");
  std::istringstream words(settings[0]);
  std::vector<std::string> repeat{std::istream_iterator<std::string>(words), {}};
  ASSERT_EQ(repeat[0], "sysid-lab");
  repeat.erase(repeat.begin());
  repeat.insert(repeat.end(), {"--out", "again", "--threads", "1"});
  ASSERT_EQ(Lab(dir, repeat).status, 0);
  EXPECT_EQ(ReadFile(dir / "again" / "tracking_runs.csv"), runs);
}

// Every experiment writes the same files, byte for byte, on one thread and
// on many: each run writes only its own result slot.
TEST(Lab, EveryExperimentWritesTheSameFilesOnOneThreadAndOnMany) {
  const std::string many = std::to_string(std::max(4, omp_get_max_threads()));
  const std::vector<std::vector<std::string>> experiments = {
      {"tracking", "--runs", "40", "--samples", "600"},
      {"bias", "--runs", "40", "--samples", "300"},
      {"convergence", "--runs", "40", "--lengths", "50,100,200"},
      {"order", "--runs", "40", "--lengths", "100", "--variances", "0.1"},
  };
  for (const std::vector<std::string>& args : experiments) {
    SCOPED_TRACE(args[0]);
    TempDir dir;
    for (const std::string& threads : {std::string("1"), many}) {
      std::vector<std::string> run = args;
      run.insert(run.end(), {"--threads", threads, "--out", threads});
      const Result result = Lab(dir, run);
      ASSERT_EQ(result.status, 0) << result.err;
    }
    for (const char* file : {"_runs.csv", "_summary.csv", "_settings.txt"}) {
      const std::string one = ReadFile(dir / "1" / (args[0] + file));
      EXPECT_FALSE(one.empty()) << file;
      EXPECT_EQ(ReadFile(dir / many / (args[0] + file)), one) << file;
    }
  }
}

// A refused value exits 1, a usage error 2; each is one line and writes
// nothing.
TEST(Lab, BadCommandLinesAreOneLineAndWriteNothing) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"sweep"}, 2,
       "sysid-lab: unknown command \"sweep\" (one of: tracking, bias, convergence, order) (see "
       "sysid-lab --help)"},
      {{}, 2, "sysid-lab: no command given (see sysid-lab --help)"},
      {{"tracking", "--window", "50"}, 2,
       "sysid-lab tracking: unknown flag \"--window\" (see sysid-lab tracking --help)"},
      {{"tracking", "--runs"}, 2, "sysid-lab tracking: --runs needs a value (see sysid-lab tracking --help)"},
      {{"tracking", "--runs", "5", "extra"}, 2, "unexpected argument \"extra\""},
      {{"tracking", "--runs", "0"}, 1,
       "sysid-lab tracking: --runs must be a whole number from 1 to 100000000, not \"0\""},
      {{"tracking", "--runs=-5"}, 1, "--runs must be a whole number from 1 to 100000000, not \"-5\""},
      {{"tracking", "--runs", "many"}, 1, "not \"many\""},
      {{"tracking", "--samples", "100"}, 1,
       "--samples must be a whole number from 301 to 10000000, not \"100\""},
      // At 300 no steady stretch after the switch: every --steady was refused.
      {{"tracking", "--samples", "300", "--windows", "50"}, 1,
       "--samples must be a whole number from 301 to"},
      {{"tracking", "--runs", "5", "--runs", "6"}, 2,
       "sysid-lab tracking: --runs given twice (see sysid-lab tracking --help)"},
      {{"bias", "--variances", "0.1", "--variances=0.1"}, 2, "--variances given twice"},
      // The last run's seed would wrap round to 0, the suite's own noise.
      {{"tracking", "--runs", "3", "--seed", "18446744073709551614"}, 1,
       "sysid-lab tracking: --seed must be a whole number from 0 to 18446744073709551613 with "
       "--runs 3 (run r uses seed + r), not \"18446744073709551614\""},
      {{"order", "--seed", "18446744073709551615"}, 1, "--seed must be a whole number from 0 to 18446744073709551516 with --runs 100"},
      {{"tracking", "--variance", "nan"}, 1, "--variance must be a number in [0, 1000000], not \"nan\""},
      {{"tracking", "--band", "0.05x"}, 1, "--band must be a number in (0, 1], not \"0.05x\""},
      {{"tracking", "--lambdas", "0.99,0"}, 1,
       "--lambdas must be numbers in (0, 1] separated by commas, not \"0.99,0\""},
      {{"tracking", "--lambdas", "1.01"}, 1, "--lambdas must be numbers in (0, 1]"},
      {{"tracking", "--lambdas", "0.9,,0.8"}, 1, "--lambdas must be numbers"},
      // A window as long as the record has one estimate only, at its end:
      // no variance.
      {{"tracking", "--windows", "50,900"}, 1, "--windows must be whole numbers from 2 to 899"},
      {{"tracking", "--samples", "600", "--windows", "600"}, 1,
       "from 2 to 599 separated by commas, not \"600\""},
      {{"tracking", "--steady", "602"}, 1, "--steady must be a whole number from 2 to 601"},
      {{"tracking", "--seed", "-1"}, 1, "--seed must be a whole number from 0"},
      {{"tracking", "--threads", "5000"}, 1, "--threads must be a whole number from 0 to 1024"},
      {{"tracking", "--out", ""}, 1, "--out must be a file name, not \"\""},
      {{"bias", "--runs", "0"}, 1, "--runs must be a whole number from 1 to"},
      {{"bias", "--variances", "0.1,-1"}, 1, "--variances must be numbers in [0, 1000000]"},
      // No more rows than the long model's 20 parameters: once an abort
      // (10, 11), then garbage from an exact fit (up to 30).
      {{"convergence", "--lengths", "100,10"}, 1, "--lengths must be whole numbers from 31 to"},
      {{"convergence", "--lengths", "30"}, 1, "--lengths must be whole numbers from 31 to"},
      {{"bias", "--samples", "10"}, 1, "--samples must be a whole number from 31 to"},
      {{"bias", "--samples", "11"}, 1, "--samples must be a whole number from 31 to"},
      {{"bias", "--samples", "30"}, 1, "--samples must be a whole number from 31 to"},
      {{"convergence", "--variance", "one"}, 1, "--variance must be a number in [0, 1000000]"},
      {{"order", "--runs", "0"}, 1, "--runs must be a whole number from 1 to"},
      {{"order", "--lengths", "20"}, 1, "--lengths must be whole numbers from 30 to"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TempDir dir;
    const Result r = Lab(dir, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_THAT(r.err, ::testing::HasSubstr(c.message));
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  }
}

// A file that cannot be written is one line and status 1; the settings file
// is written last, so a run that fails leaves none.
TEST(Lab, UnwritableFileIsOneLineAndNoSettings) {
  TempDir dir;
  std::filesystem::create_directories(dir / "tracking_runs.csv" / "inside");
  const Result r = Lab(dir, {"tracking", "--runs", "2", "--samples", "600"});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, ::testing::StartsWith("sysid-lab tracking: cannot write "));
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "tracking_settings.txt"));
}

// The shortest records and the longest windows the checks let through give
// numbers: no NaN in any table.
TEST(Lab, TheEndsOfTheRangesGiveNumbers) {
  const std::vector<std::vector<std::string>> cases = {
      {"tracking", "--windows", "899"},
      {"tracking", "--samples", "301", "--steady", "2", "--windows", "300"},
      {"tracking", "--seed", "18446744073709551613"},
      {"bias", "--samples", "31"},
      {"convergence", "--lengths", "31,62"},
      {"order", "--lengths", "30"},
  };
  for (std::vector<std::string> args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    TempDir dir;
    args.insert(args.end(), {"--runs", "3"});
    const Result r = Lab(dir, args);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* file : {"_runs.csv", "_summary.csv"}) {
      EXPECT_THAT(ReadFile(dir / (args[0] + file)), ::testing::Not(::testing::HasSubstr("nan")))
          << file;
    }
  }
}

// A request whose tables cannot fit in the memory of any machine, and an
// output folder that cannot be made or written, are refused before any run:
// one line, status 1, nothing printed, nothing written.
TEST(Lab, RequestsThatCannotBeMetAreRefusedBeforeAnyRun) {
  std::string variances = "0.1";
  for (int v = 1; v < 1000; ++v) variances += ",0.1";
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"order", "--runs", "100000000", "--variances", variances},
       "sysid-lab order: needs about 153600.0 GB; ask for fewer runs or shorter records"},
      {{"tracking", "--out", "a_file"}, "sysid-lab tracking: cannot create the folder "},
      {{"tracking", "--out", "a_file/below"}, "sysid-lab tracking: cannot create the folder "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TempDir dir;
    ASSERT_TRUE(WriteWholeFile(dir / "a_file", "kept\n"));
    const Result r = Lab(dir, c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_THAT(r.err, ::testing::StartsWith(c.message));
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    EXPECT_EQ(ReadFile(dir / "a_file"), "kept\n");
  }
}

// A link at an output path is replaced by the new file; its target, outside
// the folder, is untouched.
TEST(Lab, ALinkAtAnOutputPathIsReplacedNotFollowed) {
  TempDir dir;
  std::filesystem::create_directories(dir / "results");
  ASSERT_TRUE(WriteWholeFile(dir / "target.csv", "kept\n"));
  for (const char* file : {"tracking_runs.csv", "tracking_settings.txt"}) {
    std::filesystem::create_symlink(dir / "target.csv", dir / "results" / file);
  }
  const Result r = Lab(dir, {"tracking", "--runs", "2", "--samples", "600", "--out", "results"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* file : {"tracking_runs.csv", "tracking_settings.txt"}) {
    EXPECT_FALSE(std::filesystem::is_symlink(dir / "results" / file)) << file;
    EXPECT_THAT(ReadFile(dir / "results" / file), ::testing::StartsWith(file[9] == 'r' ? "run," : "sysid-lab "));
  }
  EXPECT_EQ(ReadFile(dir / "target.csv"), "kept\n");
}

// Runs `command` with sh; its output and exit status.
struct ShellResult {
  int status;
  std::string out;
};

ShellResult Shell(const std::string& command) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return {-1, ""};
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// The limits of the disk and of the process, each set by a shell around the
// sysid-lab beside this test: a full disk (a tmpfs of 64 KiB in a mount
// namespace of its own, or of 2 MiB under the columns of a bias summary too
// many to hold in memory), a file-size limit that cuts the write (as a kill
// during it would), a read-only folder, too little address space for the
// tables, for the records or for the threads. A good run comes first; then
// the case's run is one line and status 1, the earlier files stay as they
// were and no temporary is left beside them, and a refusal before the runs
// prints nothing.
TEST(Lab, LimitsOfTheMachineAreOneLineAndKeepTheEarlierFiles) {
  const bool namespaces = Shell("unshare -rm true").status == 0;
  struct Case {
    const char* name;
    const char* before;  // sh commands before the good run
    const char* after;   // and after it
    bool limits_address_space;
    const char* args;
    bool computes;  // the runs are done and their summary printed
    const char* message;
  } cases[] = {
      {"full disk", "mount -t tmpfs -o size=64k tmpfs results", "", false,
       "tracking --runs 400 --samples 600", true, "sysid-lab tracking: cannot write "},
      {"full disk under the summary's columns", "mount -t tmpfs -o size=2m tmpfs results", "",
       false, "bias --runs 70000 --samples 31 --variances 0.1", false,
       "sysid-lab bias: cannot write the temporary file of the summary in "},
      {"cut write", "", "trap '' XFSZ; ulimit -f 64", false, "tracking --runs 400 --samples 600",
       true, "sysid-lab tracking: cannot write "},
      {"read-only folder", "mount -t tmpfs tmpfs results", "mount -o remount,ro results", false,
       "tracking --runs 2 --samples 600", false,
       "sysid-lab tracking: cannot write into the folder "},
      {"tables beyond the address space", "", "ulimit -v 1000000", true, "order --runs 1000000",
       false, "sysid-lab order: needs about 4.6 GB; ask for fewer runs or shorter records"},
      {"records beyond the address space", "", "ulimit -v 100000", true,
       "order --runs 1 --lengths 1000000 --variances 0.1 --threads 1", false,
       "sysid-lab order: out of memory: its tables need about 0.0 GB of the 0.1 GB it may have; "
       "ask for fewer runs or shorter records"},
      {"threads beyond the address space", "", "ulimit -v 1000000", true,
       "tracking --runs 2 --samples 600 --threads 1024", false,
       "sysid-lab tracking: cannot start 1024 threads on this machine; ask for fewer with "
       "--threads"},
  };
  const std::filesystem::path lab =
      std::filesystem::read_symlink("/proc/self/exe").parent_path() / "sysid-lab";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer's shadow memory does not fit under the limit.
    if (c.limits_address_space) continue;
#endif
    const bool mounts = std::string(c.before).starts_with("mount");
    if (mounts && !namespaces) {
      std::cout << "[ SKIPPED  ] " << c.name << ": no mount namespace (unshare -rm) here\n";
      continue;
    }
    TempDir dir;
    std::filesystem::create_directories(dir / "results");
    const std::string lab_command = "'" + lab.string() + "' ";
    const std::string script =
        "cd '" + dir.path().string() + "' || exit 90\n" + c.before + "\n" + lab_command +
        "tracking --runs 2 --samples 600 --out results >/dev/null || exit 91\n" +
        "before=$(cd results && ls -a && cksum *)\n" + c.after + "\n" + lab_command + c.args +
        " --out results >printed 2>message\n"
        "echo status $?\n"
        "cat message\n"
        "[ -s printed ] && echo printed\n"
        "[ \"$before\" = \"$(cd results && ls -a && cksum *)\" ] && echo kept\n";
    ASSERT_TRUE(WriteWholeFile(dir / "case.sh", script));
    const ShellResult r =
        Shell((mounts ? "unshare -rm sh " : "sh ") + (dir / "case.sh").string());
    ASSERT_EQ(r.status, 0) << r.out;
    const std::vector<std::string> lines = SplitLines(r.out);
    ASSERT_EQ(lines.size(), c.computes ? 4u : 3u) << r.out;
    EXPECT_EQ(lines[0], "status 1");
    EXPECT_THAT(lines[1], ::testing::StartsWith(c.message));
    if (c.computes) {
      EXPECT_EQ(lines[2], "printed");
    }
    EXPECT_EQ(lines.back(), "kept");
  }
}

// A run killed at any moment, while it computes or while it writes, leaves
// the earlier experiment's files whole under their names: each is written
// to a temporary beside it and renamed over it only once complete.
TEST(Lab, AKilledRunLeavesTheEarlierFilesWhole) {
  const std::filesystem::path lab =
      std::filesystem::read_symlink("/proc/self/exe").parent_path() / "sysid-lab";
  TempDir dir;
  std::filesystem::create_directories(dir / "results");
  const std::string lab_command = "'" + lab.string() + "' ";
  const std::string script =
      "cd '" + dir.path().string() + "' || exit 90\n" + lab_command +
      "bias --runs 20 --samples 300 --out results >/dev/null || exit 91\n"
      "files='bias_runs.csv bias_summary.csv bias_settings.txt'\n"
      "before=$(cd results && cksum $files)\n"
      // A run that ends before its kill (status 0) has rightly replaced the
      // files: it tells nothing, and says so.
      "for delay in 0.05 0.2 0.5 1 2; do\n"
      "  " + lab_command + "bias --runs 200000 --samples 300 --out results >/dev/null 2>&1 &\n"
      "  sleep $delay; kill -KILL $! 2>/dev/null; wait $! 2>/dev/null\n"
      "  if [ $? -eq 0 ]; then echo finished before the kill; continue; fi\n"
      "  [ \"$before\" = \"$(cd results && cksum $files)\" ] && echo kept $delay || echo lost $delay\n"
      "done\n"
      // Once a temporary of a file is there (or the file itself changes), the
      // run is writing.
      "size=$(stat -c %s results/bias_runs.csv)\n"
      "  " + lab_command + "bias --runs 200000 --samples 300 --out results >/dev/null 2>&1 &\n"
      "pid=$!; i=0\n"
      "until ls results | grep -q 'csv\\.' || [ \"$(stat -c %s results/bias_runs.csv)\" != \"$size\" ]; do\n"
      "  i=$((i + 1)); [ $i -gt 6000 ] && break; kill -0 $pid 2>/dev/null || break; sleep 0.005\n"
      "done\n"
      "kill -KILL $pid 2>/dev/null; wait $pid 2>/dev/null\n"
      "if [ $? -eq 0 ]; then echo finished before the kill\n"
      "else [ \"$before\" = \"$(cd results && cksum $files)\" ] && echo kept writing || echo lost writing; fi\n";
  ASSERT_TRUE(WriteWholeFile(dir / "case.sh", script));
  const ShellResult r = Shell("sh " + (dir / "case.sh").string());
  ASSERT_EQ(r.status, 0) << r.out;
  std::vector<std::string> lines = SplitLines(r.out);
  ASSERT_EQ(lines.size(), 6u) << r.out;
  const std::vector<std::string> kept = {"kept 0.05", "kept 0.2", "kept 0.5", "kept 1", "kept 2",
                                         "kept writing"};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != "finished before the kill") continue;
    std::cout << "[ SKIPPED  ] the kill of \"" << kept[i] << "\" came too late on this machine\n";
    lines[i] = kept[i];
  }
  EXPECT_EQ(lines, kept);
}

// The help of each experiment states the check and the default of every
// flag of its table, so that the help and the checks cannot drift apart.
TEST(Lab, HelpStatesEveryCheckAndDefaultOfEachExperiment) {
  TempDir dir;
  const Result usage = Lab(dir, {"--help"});
  EXPECT_EQ(usage.status, 0);
  EXPECT_THAT(usage.out, ::testing::StartsWith("Usage: sysid-lab tracking [--runs N]"));
  for (const Command& command : LabGrammar().commands) {
    SCOPED_TRACE(command.name);
    EXPECT_THAT(usage.out, ::testing::HasSubstr("\n  " + command.name + " "));
    EXPECT_EQ(command.summary.find('\n'), std::string::npos) << "one line in the list";
    // --help after other flags too.
    const Result help = Lab(dir, {command.name, "--runs", "5", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_THAT(help.out, ::testing::StartsWith("sysid-lab " + command.name + ": " + command.summary +
                                                "\n\nUsage: sysid-lab " + command.name +
                                                " [--runs N]"));
    for (const FlagRow& row : command.flags) {
      SCOPED_TRACE(row.name);
      EXPECT_THAT(help.out, ::testing::HasSubstr("\n  --" + row.name + " " + row.value_name + " "));
      if (row.check.stated) {
        EXPECT_THAT(help.out, ::testing::HasSubstr(CheckText(row.check)));
      }
      EXPECT_THAT(help.out, ::testing::HasSubstr("default " + row.fallback));
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace sysid::lab
