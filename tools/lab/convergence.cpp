/*
 * Measures how far four estimators land from the plant's true parameters as the record grows, and
 * fits a log-log slope to each. One input, as long as the longest record, is shared by the runs;
 * each run turns it into a row of errors, nested by length and then by estimator. The rows fill
 * RunColumns, and the summary, the reference line, the table and the printed text all follow from
 * those columns. RunConvergence keeps its runs in memory while ConvergenceExperiment streams them,
 * but both compute a run with RunConvergenceOnce.
 */
#include "convergence.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>

#include "csv_table.h"
#include "lab_input.h"
#include "lab_output.h"
#include "text.h"

namespace sysid::lab {

namespace {

// Run r of the experiment: each record length's four errors.
ConvergenceRun RunConvergenceOnce(const ConvergenceSettings& settings,
                                  const std::vector<double>& u, int r) {
  ConvergenceRun run;
  for (int n : settings.lengths) {
    // The seed depends on r alone, not on the length or the thread: with a first seed of 1, run 3
    // uses seed 4 at N = 100 and again at N = 3200.
    const auto estimates = EstimateColoured(u, settings.seed + r, n, settings.variance);
    std::array<double, kColouredEstimators> errors;
    for (int e = 0; e < kColouredEstimators; ++e) {
      double sum = 0;
      for (int p = 0; p < 4; ++p) {
        const double d = estimates[e][p] - ColouredTruth()[p];
        sum += d * d;
      }
      // The four parameter errors become one distance: errors of 0.03, 0.04, 0 and 0 give 0.05.
      errors[e] = std::sqrt(sum);
    }
    run.push_back(errors);
  }
  return run;
}

std::vector<double> ConvergenceInput(const ConvergenceSettings& settings) {
  // EstimateColoured needs at least n input values, so the longest length sets the size, wherever
  // it stands in the list. The list must not be empty, as the iterator is dereferenced.
  return LabInput(*std::max_element(settings.lengths.begin(), settings.lengths.end()));
}

}  // namespace

std::vector<ConvergenceRun> RunConvergence(const ConvergenceSettings& settings, int threads,
                                           Progress* progress) {
  const std::vector<double> u = ConvergenceInput(settings);
  // Sized before the runs start, so that each run writes only its own element and the result is in
  // run order whichever finishes first.
  std::vector<ConvergenceRun> runs(settings.runs);
  ParallelRuns(settings.runs, threads, progress,
               [&](int r) { runs[r] = RunConvergenceOnce(settings, u, r); });
  return runs;
}

namespace {

// Run r's errors as a row of the summary columns (one a length and estimator).
std::vector<double> ConvergenceRow(const ConvergenceRun& run) {
  std::vector<double> row;
  // Appending length by length puts estimator e of length l in column l * kColouredEstimators + e,
  // the index SummariseConvergence reads back; change both together.
  for (const auto& errors : run) row.insert(row.end(), errors.begin(), errors.end());
  return row;
}

std::size_t ConvergenceColumns(const ConvergenceSettings& settings) {
  return settings.lengths.size() * kColouredEstimators;
}

}  // namespace

ConvergenceSummary SummariseConvergence(const ConvergenceSettings& settings,
                                        const std::vector<ConvergenceRun>& runs) {
  RunColumns columns(ConvergenceColumns(settings));
  for (const ConvergenceRun& run : runs) columns.Append(ConvergenceRow(run));
  // Sharing the column version keeps the figures the same for runs held in memory and runs
  // streamed.
  return SummariseConvergence(settings, columns);
}

ConvergenceSummary SummariseConvergence(const ConvergenceSettings& settings, RunColumns& columns) {
  ConvergenceSummary summary;
  summary.rms.resize(settings.lengths.size());
  summary.robust.resize(settings.lengths.size());
  const std::vector<double>& squares = columns.SumsOfSquares();
  const std::vector<RobustFigures> robust = columns.Robust();
  for (std::size_t l = 0; l < settings.lengths.size(); ++l) {
    for (int e = 0; e < kColouredEstimators; ++e) {
      // With the default lengths, l = 2 and e = 1 give column 9: rels at N = 400.
      const std::size_t c = l * kColouredEstimators + static_cast<std::size_t>(e);
      summary.rms[l][e] = std::sqrt(squares[c] / static_cast<double>(columns.runs()));
      summary.robust[l][e] = robust[c];
    }
  }
  // Slope of log rms against log N by least squares.
  const double count = settings.lengths.size();
  // A single record length (or one length given again) has no slope.
  const bool distinct =
      std::adjacent_find(settings.lengths.begin(), settings.lengths.end(), std::not_equal_to<>()) !=
      settings.lengths.end();
  // For example, an rms error of 0.2 at N = 100 and 0.1 at N = 400 gives log(0.5) / log(4) = -0.5.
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
    // This is zero in exact arithmetic when all lengths are equal, but rounding can leave a tiny
    // remainder, so the choice below tests the lengths themselves.
    const double denominator = count * sxx - sx * sx;
    summary.slope[e] = distinct ? (count * sxy - sx * sy) / denominator
                                : std::numeric_limits<double>::quiet_NaN();
  }
  return summary;
}

std::vector<double> ConvergenceReference(const ConvergenceSettings& settings,
                                         const ConvergenceSummary& summary) {
  // Index 2 is riv in kColouredEstimatorNames and must follow any reordering there. An rms error
  // of 0.2 at a first length of 100 makes the constant 2, so the line reads 0.1 at N = 400.
  const double through = summary.rms[0][2] * std::sqrt(static_cast<double>(settings.lengths[0]));
  std::vector<double> reference;
  for (int length : settings.lengths) reference.push_back(through / std::sqrt(static_cast<double>(length)));
  return reference;
}

CsvTable ConvergenceSummaryTable(const ConvergenceSettings& settings,
                                 const ConvergenceSummary& summary) {
  const std::vector<double> reference = ConvergenceReference(settings, summary);
  CsvTable table({"samples", "estimator", "rms_error", "reference_1_over_sqrt_n", "median_error",
                  "robust_spread", "beyond_5_spreads"});
  for (std::size_t l = 0; l < settings.lengths.size(); ++l) {
    for (int e = 0; e < kColouredEstimators; ++e) {
      // The reference depends on the length only, so it repeats in the four estimator rows of a
      // length.
      table.Row().Cell(settings.lengths[l]).Cell(std::string(kColouredEstimatorNames[e]))
          .Cell(summary.rms[l][e]).Cell(reference[l]).Cell(summary.robust[l][e].median)
          .Cell(summary.robust[l][e].spread).Cell(summary.robust[l][e].beyond);
    }
  }
  return table;
}

Command ConvergenceCommand() {
  // The lower bound on a length is 31: after the long model's first 10 samples that leaves 21 rows
  // for its 20 parameters.
  return ExperimentCommand(
      "convergence", "100",
      {{"lengths", "N", "100,200,400,800,1600,3200", "record lengths N", WholeNumbers({kMinColouredLength}, {1000000})},
       {"variance", "V", "0.1", "variance of the white noise w", Number({0}, {1e6})}});
}

ConvergenceSettings ConvergenceFromLine(const CommandLine& line) {
  ConvergenceSettings settings;
  settings.runs = RunCount(line);
  // FirstSeed checks the seed against the run count, so seed + r cannot wrap in any run.
  settings.seed = FirstSeed(line);
  settings.lengths = line.WholeNumbers("lengths");
  settings.variance = line.Number("variance");
  return settings;
}

void ConvergenceExperiment(const CommandLine& line, const std::filesystem::path& folder,
                           int threads, std::ostream& out, std::ostream* terminal) {
  const ConvergenceSettings settings = ConvergenceFromLine(line);
  // The runs table streams to its file in run order as the blocks of runs
  // finish, and the errors to the summary's columns.
  const std::vector<double> u = ConvergenceInput(settings);
  StreamedLabFile per_run(folder, "convergence_runs.csv");
  // The header goes in before any run's rows. It has no line break at its end because each row
  // brings its own in front.
  per_run.Append(CsvTable({"run", "seed", "samples", "estimator", "error"}).text());
  RunColumns columns(ConvergenceColumns(settings), folder);
  StreamRunsToColumns(
      terminal, "convergence", settings.runs, threads,
      [&](int r) {
        // This may run on several threads at once, so it only reads the settings and the input and
        // builds its rows in a local table.
        const ConvergenceRun run = RunConvergenceOnce(settings, u, r);
        CsvTable rows;
        for (std::size_t l = 0; l < settings.lengths.size(); ++l) {
          for (int e = 0; e < kColouredEstimators; ++e) {
            // The seed column is enough to repeat one run: with the other flags unchanged, --seed
            // 4 --runs 1 gives the errors of run 3 from a first seed of 1.
            rows.Row().Cell(r).Cell(settings.seed + r).Cell(settings.lengths[l])
                .Cell(std::string(kColouredEstimatorNames[e])).Cell(run[l][e]);
          }
        }
        return ColumnsRun{ConvergenceRow(run), rows.text()};
      },
      columns, per_run);
  // The columns are complete only once the streaming call has returned.
  const ConvergenceSummary summary = SummariseConvergence(settings, columns);

  const std::vector<double> reference = ConvergenceReference(settings, summary);
  out << StrFormat("convergence: %d runs, noise variance %g; rms error of (a1, a2, b1, b2)\n",
                   settings.runs, settings.variance);
  out << StrFormat("%8s", "N");
  for (const char* name : kColouredEstimatorNames) out << StrFormat(" %12s", name);
  out << StrFormat(" %12s\n", "c/sqrt(N)");
  for (std::size_t l = 0; l < settings.lengths.size(); ++l) {
    out << StrFormat("%8d", settings.lengths[l]);
    for (int e = 0; e < kColouredEstimators; ++e) out << StrFormat(" %12.6g", summary.rms[l][e]);
    out << StrFormat(" %12.6g\n", reference[l]);
  }
  out << "log-log slope";
  for (double slope : summary.slope) {
    out << (std::isnan(slope) ? StrFormat(" %12s", "none") : StrFormat(" %12.3f", slope));
  }
  // The slope of the reference itself, c/sqrt(N), printed under its column for comparison.
  out << StrFormat(" %12s\n", "-0.5");
  out << "median error (robust spread) and the runs beyond five robust spreads\n";
  for (std::size_t l = 0; l < settings.lengths.size(); ++l) {
    out << StrFormat("%8d", settings.lengths[l]);
    for (const RobustFigures& r : summary.robust[l]) {
      out << StrFormat(" %9.4g (%8.3g)%3d", r.median, r.spread, r.beyond);
    }
    out << '\n';
  }
  // The settings file comes last, as the help text says, so an exception from an earlier step
  // leaves it unwritten.
  per_run.Finish();
  WriteLabFile(folder, "convergence_summary.csv", ConvergenceSummaryTable(settings, summary).text());
  WriteSettingsFile(folder, line, settings.seed, settings.runs);
}

}  // namespace sysid::lab
