/*
 * Compares four estimators of one plant on simulated records with coloured noise, first across
 * noise variances and then across record lengths. Both experiments take the same path: settings
 * come from flags, a parallel loop calls EstimateColoured, a summary function reduces the results,
 * and the experiment function prints a table and writes its files. EstimateColoured hands one
 * simulated record to all four estimators, so their errors can be compared directly. Runs share
 * the input u and differ by seed, and their results stay in memory until the tables are built.
 */
#include "coloured.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "elvaris.h"
#include "equation_error.h"
#include "garvent.h"
#include "matrix.h"
#include "seeded_noise.h"
#include "text.h"

namespace sysid::lab {
namespace {

// Least squares theta = (H^T H)^-1 H^T Y over the rows t = first .. n - 1 of
// H = (-y(t-1) .. -y(t-order), u(t-1) .. u(t-order)[, e(t-1), e(t-2)]),
// the noise lags e taken from `noise` when it is given.
std::vector<double> BatchLeastSquares(const std::vector<double>& u, const std::vector<double>& y,
                                      int n, int order, int first,
                                      const std::vector<double>* noise) {
  // first must be at least order, and at least 2 with noise lags, or the lags would index before
  // the start of the record.
  const int rows = n - first;
  // With order 2 a row has 4 columns, or 6 with the two noise lags.
  const int columns = 2 * order + (noise != nullptr ? 2 : 0);
  std::vector<double> h(static_cast<std::size_t>(rows) * columns), target(rows);
  for (int t = first; t < n; ++t) {
    // Rows lie one after another: with order 2 and first 2, the row of t = 2 starts at h[0] and
    // holds -y[1], -y[0], u[1], u[0].
    double* row = &h[static_cast<std::size_t>(t - first) * columns];
    for (int j = 1; j <= order; ++j) {
      // The minus sign makes theta hold the coefficients as they stand on the left side of A(q) y
      // = B(q) u, so a term 1.5 y(t-1) on the right is estimated as a1 = -1.5.
      row[j - 1] = -y[t - j];
      row[order + j - 1] = u[t - j];
    }
    if (noise != nullptr) {
      // The noise lags come last so that the plant parameters keep the same positions with and
      // without them, which PlantPart relies on.
      row[2 * order] = (*noise)[t - 1];
      row[2 * order + 1] = (*noise)[t - 2];
    }
    target[t - first] = y[t];
  }
  // Kept in a variable because both H^T H and H^T Y are formed from it.
  const std::vector<double> ht = Transpose(h, rows, columns);
  std::vector<double> information = MatrixProduct(ht, h, columns, rows, columns);
  // Works in place: from here on information stands for (H^T H)^-1, which the final product uses.
  matinv(information.data(), columns, SingularityTest::kNegligiblePivot);
  const std::vector<double> projection = MatrixProduct(ht, target, columns, rows, 1);
  return MatrixProduct(information, projection, columns, columns, 1);
}

// The residuals y(t) - phi(t)^T theta of a fit without noise lags over the
// rows t = first .. n - 1; 0 before `first`.
std::vector<double> BatchResiduals(const std::vector<double>& u, const std::vector<double>& y,
                                   int n, int order, int first, const std::vector<double>& theta) {
  // Has the full length n, so e[t] belongs to sample t and can be read by time as a noise lag. The
  // leading zeros are filler, not residuals.
  std::vector<double> e(n, 0.0);
  for (int t = first; t < n; ++t) {
    double fit = 0.0;
    // Repeats the signs and the column order of the regressor in BatchLeastSquares, so the two
    // must change together.
    for (int j = 1; j <= order; ++j) fit += -theta[j - 1] * y[t - j] + theta[order + j - 1] * u[t - j];
    e[t] = y[t] - fit;
  }
  return e;
}

// Expects theta from a fit of order 2, which starts with a1, a2, b1, b2. Noise coefficients after
// them are dropped.
PlantEstimate PlantPart(const std::vector<double>& theta) {
  return {theta[0], theta[1], theta[2], theta[3]};
}

// One-shot extended least squares in two least-squares fits over the whole
// record: a long model A(q) y = B(q) u + e of order kLongModelOrder, whose
// residuals estimate the white noise e, then the plant's own order with the
// noise lags e(t-1), e(t-2) of that estimate in the regressor.
PlantEstimate OneShotExtendedLs(const std::vector<double>& u, const std::vector<double>& y,
                                int n) {
  // Starting at t equal to the order makes the earliest lag sample 0, so no row needs a value from
  // before the record.
  const std::vector<double> long_theta =
      BatchLeastSquares(u, y, n, kLongModelOrder, kLongModelOrder, nullptr);
  const std::vector<double> noise =
      BatchResiduals(u, y, n, kLongModelOrder, kLongModelOrder, long_theta);
  // The first real residual is at t = kLongModelOrder = 10 and a row reaches back to e(t-2), so
  // the rows start at t = 12. An earlier start would put the zero filler into the regressor as if
  // it were noise.
  return PlantPart(BatchLeastSquares(u, y, n, 2, kLongModelOrder + 2, &noise));
}

}  // namespace

const PlantEstimate& ColouredTruth() {
  // Initialised once, on first use. C++ makes that step thread-safe, which matters because runs on
  // several threads come through here, and the reference stays valid afterwards.
  static const PlantEstimate truth = elvaris::kElvarisTruth;
  return truth;
}

std::array<PlantEstimate, kColouredEstimators> EstimateColoured(const std::vector<double>& u,
                                                                std::uint64_t seed, int n,
                                                                double variance) {
  const PlantEstimate& truth = ColouredTruth();
  const garvent::GarventParameters& full = garvent::kGarventTruth;
  // The plant's a and b pairs come from the four-value truth, and entries 4 and 5 of the longer
  // Garvent vector supply the noise part.
  const EquationErrorPlant plant{{truth[0], truth[1]}, {truth[2], truth[3]}, {full[4], full[5]}};
  const std::vector<double> w = SeededWhiteNoise(seed, n, 0.0, variance);
  const std::vector<double> y = SimulateEquationError(plant, u, w);

  std::array<PlantEstimate, kColouredEstimators> estimates;
  // Order 2 with first 2 uses samples 2 to n - 1, the same span as the recursive loop below.
  estimates[0] = PlantPart(BatchLeastSquares(u, y, n, 2, 2, nullptr));
  garvent::RecursiveExtendedLs rels;
  elvaris::RecursiveIv riv;
  // The steps must go in ascending k, as a recursive estimator builds on its earlier steps. k
  // starts at 2 because the plant looks two samples back.
  for (int k = 2; k < n; ++k) {
    rels.Step(u, y, k);
    riv.Step(u, y, k);
  }
  // Takes just the four plant parameters from the front of theta. The slots 0 to 3 of estimates
  // must keep the order of kColouredEstimatorNames, which labels them in the tables.
  std::copy_n(rels.theta().begin(), 4, estimates[1].begin());
  estimates[2] = riv.theta();
  estimates[3] = OneShotExtendedLs(u, y, n);
  return estimates;
}

std::vector<BiasRun> RunBias(const BiasSettings& settings, int threads, Progress* progress) {
  // Made once for the whole experiment, so the runs differ in their noise and not in their input.
  const std::vector<double> u = LabInput(settings.samples);
  std::vector<BiasRun> runs(settings.runs);
  ParallelRuns(settings.runs, threads, progress, [&](int r) {
    for (double variance : settings.variances) {
      // Grows only this run's own vector while runs keeps its size, so no run moves or writes
      // another's results. Levels are appended in the order of settings.variances, the order later
      // used to index them.
      runs[r].push_back(EstimateColoured(u, settings.seed + r, settings.samples, variance));
    }
  });
  return runs;
}

// Walks through the runs twice for each estimate, as the mean must be known before the deviations
// from it can be summed.
BiasStatistics SummariseBias(const BiasSettings& settings, const std::vector<BiasRun>& runs) {
  BiasStatistics statistics(settings.variances.size());
  const double n = runs.size();
  for (std::size_t level = 0; level < settings.variances.size(); ++level) {
    for (int e = 0; e < kColouredEstimators; ++e) {
      for (int p = 0; p < 4; ++p) {
        double sum = 0, sum_sq = 0;
        for (const BiasRun& run : runs) sum += run[level][e][p];
        const double mean = sum / n;
        for (const BiasRun& run : runs) sum_sq += (run[level][e][p] - mean) * (run[level][e][p] - mean);
        // Dividing by n - 1 allows for the mean being taken from the same runs. One run would
        // divide by zero, so it gets 0, which makes the standard error 0 too.
        const double std = n > 1 ? std::sqrt(sum_sq / (n - 1)) : 0.0;
        // The standard error shrinks with the number of runs: a std of 0.1 over 100 runs gives
        // 0.01.
        statistics[level][e][p] = {mean, std, std / std::sqrt(n)};
      }
    }
  }
  return statistics;
}

// The names must match those BiasExperiment reads, and the ranges in the help texts must be kept
// in step with the bounds passed there.
std::vector<FlagDefinition> BiasFlags() {
  return ExperimentFlags("200", {
      {"samples", "600", "record length N (at least 10)"},
      {"variances", "0.01,0.1,0.5,1", "variances of the white noise w, each in [0, 1e6]"},
  });
}

void BiasExperiment(const Flags& flags, const std::filesystem::path& folder, int threads,
                    std::ostream& out, std::ostream* terminal) {
  BiasSettings settings;
  settings.runs = RunCount(flags);
  settings.seed = flags.Seed("seed");
  settings.samples = flags.Int("samples", 10, 10000000);
  settings.variances = flags.DoubleList("variances", 0.0, 1e6);
  // The complete result is kept, because both the summary and the table of runs walk through it.
  const std::vector<BiasRun> runs = RunWithProgress(
      terminal, "bias", settings.runs,
      [&](Progress* progress) { return RunBias(settings, threads, progress); });
  const BiasStatistics statistics = SummariseBias(settings, runs);

  CsvTable per_run({"run", "seed", "variance", "estimator", "a1", "a2", "b1", "b2"});
  for (int r = 0; r < settings.runs; ++r) {
    for (std::size_t level = 0; level < settings.variances.size(); ++level) {
      for (int e = 0; e < kColouredEstimators; ++e) {
        // Writes one row for each run, level and estimator: the defaults give 200 * 4 * 4 = 3200
        // rows.
        per_run.Row().Cell(r).Cell(settings.seed + r).Cell(settings.variances[level]).Cell(
            std::string(kColouredEstimatorNames[e]));
        for (double value : runs[r][level][e]) per_run.Cell(value);
      }
    }
  }
  CsvTable summary({"variance", "estimator", "parameter", "truth", "mean", "std", "se",
                    "bias_in_se"});
  out << StrFormat("bias: %d runs of %d samples; mean (std) of each estimate, * where the mean\n"
                   "lies more than 3 standard errors from the truth\n",
                   settings.runs, settings.samples);
  out << StrFormat("%-9s %-5s", "variance", "");
  for (int p = 0; p < 4; ++p) out << StrFormat(" %22s", StrFormat("%s = %g", kPlantParameterNames[p], ColouredTruth()[p]).c_str());
  out << '\n';
  for (std::size_t level = 0; level < settings.variances.size(); ++level) {
    for (int e = 0; e < kColouredEstimators; ++e) {
      out << StrFormat("%-9g %-5s", settings.variances[level], kColouredEstimatorNames[e]);
      for (int p = 0; p < 4; ++p) {
        const EstimateStatistics& s = statistics[level][e][p];
        // The same z goes into the summary file and decides the printed star, so the two agree. A
        // standard error of 0 gives z = 0 and no star.
        const double z = s.se > 0 ? (s.mean - ColouredTruth()[p]) / s.se : 0.0;
        summary.Row().Cell(settings.variances[level]).Cell(std::string(kColouredEstimatorNames[e]))
            .Cell(std::string(kPlantParameterNames[p])).Cell(ColouredTruth()[p]).Cell(s.mean)
            .Cell(s.std).Cell(s.se).Cell(z);
        out << StrFormat(" %9.5f (%8.5f)%c", s.mean, s.std, std::fabs(z) > 3 ? '*' : ' ');
      }
      out << '\n';
    }
  }
  WriteLabFile(folder, "bias_runs.csv", per_run.text());
  WriteLabFile(folder, "bias_summary.csv", summary.text());
  WriteSettingsFile(folder, "bias", flags, settings.seed, settings.runs);
}

std::vector<ConvergenceRun> RunConvergence(const ConvergenceSettings& settings, int threads,
                                           Progress* progress) {
  // Sized for the longest record, and the shorter ones are served from the same vector. lengths
  // may be in any order but must not be empty, since the maximum is dereferenced.
  const std::vector<double> u =
      LabInput(*std::max_element(settings.lengths.begin(), settings.lengths.end()));
  std::vector<ConvergenceRun> runs(settings.runs);
  ParallelRuns(settings.runs, threads, progress, [&](int r) {
    for (int n : settings.lengths) {
      // A run keeps its seed across the lengths, so seed + r and n together identify a record.
      const auto estimates = EstimateColoured(u, settings.seed + r, n, settings.variance);
      std::array<double, kColouredEstimators> errors;
      for (int e = 0; e < kColouredEstimators; ++e) {
        double sum = 0;
        for (int p = 0; p < 4; ++p) {
          const double d = estimates[e][p] - ColouredTruth()[p];
          sum += d * d;
        }
        // Misses of 0.03 and 0.04 in two parameters and none in the others give sqrt(0.0009 +
        // 0.0016) = 0.05.
        errors[e] = std::sqrt(sum);
      }
      // Appended in the order of lengths, because SummariseConvergence finds a length by its
      // index.
      runs[r].push_back(errors);
    }
  });
  return runs;
}

ConvergenceSummary SummariseConvergence(const ConvergenceSettings& settings,
                                        const std::vector<ConvergenceRun>& runs) {
  ConvergenceSummary summary;
  summary.rms.resize(settings.lengths.size());
  for (std::size_t l = 0; l < settings.lengths.size(); ++l) {
    for (int e = 0; e < kColouredEstimators; ++e) {
      double sum = 0;
      for (const ConvergenceRun& run : runs) sum += run[l][e] * run[l][e];
      // Errors of 3 and 4 in two runs give sqrt((9 + 16) / 2) = 3.54, a little above their plain
      // average, as squaring gives large errors more weight.
      summary.rms[l][e] = std::sqrt(sum / runs.size());
    }
  }
  // Slope of log rms against log N by least squares.
  const double count = settings.lengths.size();
  // An error falling as 1/sqrt(N) has slope -0.5: rms 0.2 at N = 100 and 0.1 at N = 400 change log
  // rms by -0.693 while log N grows by 1.386.
  for (int e = 0; e < kColouredEstimators; ++e) {
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t l = 0; l < settings.lengths.size(); ++l) {
      const double x = std::log(settings.lengths[l]);
      const double y = std::log(summary.rms[l][e]);
      sx += x;
      sy += y;
      sxx += x * x;
      sxy += x * y;
    }
    const double denominator = count * sxx - sx * sx;
    // A single length makes the denominator x * x - x * x = 0. There is no line to fit then, and
    // the slope is reported as 0.
    summary.slope[e] = denominator != 0 ? (count * sxy - sx * sy) / denominator : 0.0;
  }
  return summary;
}

// The names must match those ConvergenceExperiment reads, where the bounds of both values are set.
std::vector<FlagDefinition> ConvergenceFlags() {
  return ExperimentFlags("100", {
      {"lengths", "100,200,400,800,1600,3200", "record lengths N, each from 10 to 1000000"},
      {"variance", "0.1", "variance of the white noise w"},
  });
}

void ConvergenceExperiment(const Flags& flags, const std::filesystem::path& folder, int threads,
                           std::ostream& out, std::ostream* terminal) {
  ConvergenceSettings settings;
  settings.runs = RunCount(flags);
  settings.seed = flags.Seed("seed");
  // The order given here is the order of the table rows, and the first length anchors the
  // reference line.
  settings.lengths = flags.IntList("lengths", 10, 1000000);
  settings.variance = flags.Double("variance", 0.0, 1e6);
  const std::vector<ConvergenceRun> runs = RunWithProgress(
      terminal, "convergence", settings.runs,
      [&](Progress* progress) { return RunConvergence(settings, threads, progress); });
  const ConvergenceSummary summary = SummariseConvergence(settings, runs);

  CsvTable per_run({"run", "seed", "samples", "estimator", "error"});
  for (int r = 0; r < settings.runs; ++r) {
    for (std::size_t l = 0; l < settings.lengths.size(); ++l) {
      for (int e = 0; e < kColouredEstimators; ++e) {
        per_run.Row().Cell(r).Cell(settings.seed + r).Cell(settings.lengths[l])
            .Cell(std::string(kColouredEstimatorNames[e])).Cell(runs[r][l][e]);
      }
    }
  }
  // The 1/sqrt(N) reference line passes through riv's error at the first length.
  const double reference = summary.rms[0][2] * std::sqrt(static_cast<double>(settings.lengths[0]));
  CsvTable table({"samples", "estimator", "rms_error", "reference_1_over_sqrt_n"});
  out << StrFormat("convergence: %d runs, noise variance %g; rms error of (a1, a2, b1, b2)\n",
                   settings.runs, settings.variance);
  out << StrFormat("%8s", "N");
  for (const char* name : kColouredEstimatorNames) out << StrFormat(" %12s", name);
  out << StrFormat(" %12s\n", "c/sqrt(N)");
  for (std::size_t l = 0; l < settings.lengths.size(); ++l) {
    // If riv has an rms of 0.2 at a first length of 100, reference is 0.2 * 10 = 2, and the line
    // gives 2 / 20 = 0.1 at N = 400.
    const double line = reference / std::sqrt(static_cast<double>(settings.lengths[l]));
    out << StrFormat("%8d", settings.lengths[l]);
    for (int e = 0; e < kColouredEstimators; ++e) {
      // The reference depends on the length alone, so the same value is repeated in the rows of
      // the four estimators.
      table.Row().Cell(settings.lengths[l]).Cell(std::string(kColouredEstimatorNames[e]))
          .Cell(summary.rms[l][e]).Cell(line);
      out << StrFormat(" %12.6g", summary.rms[l][e]);
    }
    out << StrFormat(" %12.6g\n", line);
  }
  out << "log-log slope";
  for (double slope : summary.slope) out << StrFormat(" %12.3f", slope);
  // This is the exact slope of the c/sqrt(N) column, since log(c / sqrt(N)) = log c - 0.5 log N,
  // and serves as the mark for the fitted slopes.
  out << StrFormat(" %12s\n", "-0.5");
  WriteLabFile(folder, "convergence_runs.csv", per_run.text());
  WriteLabFile(folder, "convergence_summary.csv", table.text());
  WriteSettingsFile(folder, "convergence", flags, settings.seed, settings.runs);
}

}  // namespace sysid::lab
