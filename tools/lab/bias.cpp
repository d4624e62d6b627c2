/*
 * Simulates many noisy records of one plant and reduces the estimates to mean, spread and bias for
 * each noise level, estimator and parameter. The runs share one input record and differ by seed. A
 * run becomes one flat row laid out by BiasColumn, and SummariseBias finds the figures again
 * through the same function. RunBias returns the runs in memory, while BiasExperiment streams them
 * to a file and to columns, then summarises and prints.
 */
#include "bias.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "csv_table.h"
#include "lab_input.h"
#include "lab_output.h"
#include "text.h"

namespace sysid::lab {

namespace {

// Run r of the experiment: each noise level's four estimates.
BiasRun RunBiasOnce(const BiasSettings& settings, const std::vector<double>& u, int r) {
  BiasRun run;
  for (double variance : settings.variances) {
    // The seed depends on r alone, so the noise levels of a run share it: with settings.seed 1,
    // run 3 uses seed 4 at each variance.
    run.push_back(EstimateColoured(u, settings.seed + r, settings.samples, variance));
  }
  return run;
}

}  // namespace

std::vector<BiasRun> RunBias(const BiasSettings& settings, int threads, Progress* progress) {
  const std::vector<double> u = LabInput(settings.samples);
  std::vector<BiasRun> runs(settings.runs);
  // The slots exist before the runs start and each call fills only runs[r], so the order in which
  // runs finish does not matter.
  ParallelRuns(settings.runs, threads, progress,
               [&](int r) { runs[r] = RunBiasOnce(settings, u, r); });
  return runs;
}

namespace {

// The summary column of estimate p of estimator e at noise level `level`.
std::size_t BiasColumn(std::size_t level, int e, int p) {
  // Parameters vary fastest, then estimators, then levels: with four estimators, level 1, e = 2
  // and p = 3 give (1 * 4 + 2) * 4 + 3 = 27.
  return (level * kColouredEstimators + static_cast<std::size_t>(e)) * 4 + static_cast<std::size_t>(p);
}

// The first column of the level after the last equals the count: four levels fill columns 0 to 63,
// so this gives 64.
std::size_t BiasColumns(const BiasSettings& settings) {
  return BiasColumn(settings.variances.size(), 0, 0);
}

// Run r's estimates as a row of the summary columns.
std::vector<double> BiasRow(const BiasSettings& settings, const BiasRun& run) {
  std::vector<double> row(BiasColumns(settings));
  for (std::size_t level = 0; level < settings.variances.size(); ++level) {
    for (int e = 0; e < kColouredEstimators; ++e) {
      for (int p = 0; p < 4; ++p) row[BiasColumn(level, e, p)] = run[level][e][p];
    }
  }
  return row;
}

}  // namespace

BiasStatistics SummariseBias(const BiasSettings& settings, RunColumns& columns) {
  BiasStatistics statistics(settings.variances.size());
  const double n = static_cast<double>(columns.runs());
  std::vector<double> means = columns.Sums();
  // The sums must become means before SquaredDeviations is called, as it measures from them.
  for (double& mean : means) mean /= n;
  // The standard deviation from the squared deviations about the mean.
  const std::vector<double> squares = columns.SquaredDeviations(means);
  const std::vector<RobustFigures> robust = columns.Robust();
  for (std::size_t level = 0; level < settings.variances.size(); ++level) {
    for (int e = 0; e < kColouredEstimators; ++e) {
      for (int p = 0; p < 4; ++p) {
        const std::size_t c = BiasColumn(level, e, p);
        // Values 1, 2, 3 have squared deviations summing to 2, so std is sqrt(2 / 2) = 1 and the
        // standard error 1 / sqrt(3) = 0.577. A single run gets 0 for both.
        const double std = n > 1 ? std::sqrt(squares[c] / (n - 1)) : 0.0;
        statistics[level][e][p] = {means[c], std, std / std::sqrt(n), robust[c]};
      }
    }
  }
  return statistics;
}

BiasStatistics SummariseBias(const BiasSettings& settings, const std::vector<BiasRun>& runs) {
  RunColumns columns(BiasColumns(settings));
  // Each run needs an entry for each level in settings, because BiasRow indexes it by level.
  for (const BiasRun& run : runs) columns.Append(BiasRow(settings, run));
  return SummariseBias(settings, columns);
}

double BiasInSe(const EstimateStatistics& s, double truth) {
  // The sign shows the direction of the bias: a mean of 1.02 against a truth of 1.0 with se =
  // 0.005 gives 4.
  return s.se > 0 ? (s.mean - truth) / s.se : 0.0;
}

CsvTable BiasSummaryTable(const BiasSettings& settings, const BiasStatistics& statistics) {
  CsvTable table({"variance", "estimator", "parameter", "truth", "mean", "std", "se", "bias_in_se",
                  "median", "robust_spread", "beyond_5_spreads"});
  for (std::size_t level = 0; level < settings.variances.size(); ++level) {
    for (int e = 0; e < kColouredEstimators; ++e) {
      for (int p = 0; p < 4; ++p) {
        const EstimateStatistics& s = statistics[level][e][p];
        // Cells fill the row from left to right, so their order must stay that of the header names
        // above.
        table.Row().Cell(settings.variances[level]).Cell(std::string(kColouredEstimatorNames[e]))
            .Cell(std::string(kPlantParameterNames[p])).Cell(ColouredTruth()[p]).Cell(s.mean)
            .Cell(s.std).Cell(s.se).Cell(BiasInSe(s, ColouredTruth()[p])).Cell(s.robust.median)
            .Cell(s.robust.spread).Cell(s.robust.beyond);
      }
    }
  }
  return table;
}

Command BiasCommand() {
  // The option names must match those BiasFromLine asks for, and the default texts repeat the
  // defaults of BiasSettings.
  return ExperimentCommand(
      "bias", "200",
      {{"samples", "N", "600", "record length N", WholeNumber({kMinColouredLength}, {10000000})},
       {"variances", "V", "0.01,0.1,0.5,1", "variances of the white noise w", Numbers({0}, {1e6})}});
}

BiasSettings BiasFromLine(const CommandLine& line) {
  BiasSettings settings;
  settings.runs = RunCount(line);
  settings.seed = FirstSeed(line);
  settings.samples = line.WholeNumber("samples");
  settings.variances = line.Numbers("variances");
  return settings;
}

void BiasExperiment(const CommandLine& line, const std::filesystem::path& folder, int threads,
                    std::ostream& out, std::ostream* terminal) {
  const BiasSettings settings = BiasFromLine(line);
  // The runs table streams to its file in run order as the blocks of runs
  // finish, and the estimates to the summary's columns.
  const std::vector<double> u = LabInput(settings.samples);
  StreamedLabFile per_run(folder, "bias_runs.csv");
  // The header goes in once, ahead of the runs, whose own text carries rows only.
  per_run.Append(CsvTable({"run", "seed", "variance", "estimator", "a1", "a2", "b1", "b2"}).text());
  RunColumns columns(BiasColumns(settings), folder);
  StreamRunsToColumns(
      terminal, "bias", settings.runs, threads,
      [&](int r) {
        // A run leaves its estimates in two forms, a numeric row for the summary and CSV text for
        // the file. The BiasRun itself ends with this call, so full runs do not pile up in memory.
        const BiasRun run = RunBiasOnce(settings, u, r);
        CsvTable rows;
        for (std::size_t level = 0; level < settings.variances.size(); ++level) {
          for (int e = 0; e < kColouredEstimators; ++e) {
            rows.Row().Cell(r).Cell(settings.seed + r).Cell(settings.variances[level]).Cell(
                std::string(kColouredEstimatorNames[e]));
            for (double value : run[level][e]) rows.Cell(value);
          }
        }
        return ColumnsRun{BiasRow(settings, run), rows.text()};
      },
      columns, per_run);
  // Must wait until the runs have been streamed, as the figures cover the columns of the whole
  // experiment.
  const BiasStatistics statistics = SummariseBias(settings, columns);

  out << StrFormat("bias: %d runs of %d samples; mean (std) of each estimate, * where the mean\n"
                   "lies more than 3 standard errors from the truth\n",
                   settings.runs, settings.samples);
  out << StrFormat("%-9s %-5s", "variance", "");
  // The inner string lives until the end of the full expression, so its c_str() stays valid during
  // the outer call.
  for (int p = 0; p < 4; ++p) out << StrFormat(" %22s", StrFormat("%s = %g", kPlantParameterNames[p], ColouredTruth()[p]).c_str());
  out << '\n';
  for (std::size_t level = 0; level < settings.variances.size(); ++level) {
    for (int e = 0; e < kColouredEstimators; ++e) {
      out << StrFormat("%-9g %-5s", settings.variances[level], kColouredEstimatorNames[e]);
      for (int p = 0; p < 4; ++p) {
        const EstimateStatistics& s = statistics[level][e][p];
        const double z = BiasInSe(s, ColouredTruth()[p]);
        // The star ignores the sign of z and needs more than 3, so exactly 3 is not marked.
        out << StrFormat(" %9.5f (%8.5f)%c", s.mean, s.std, std::fabs(z) > 3 ? '*' : ' ');
      }
      out << '\n';
    }
  }
  out << "median (robust spread: 1.4826 median absolute deviations) of each estimate, and the\n"
         "runs beyond five robust spreads\n";
  for (std::size_t level = 0; level < settings.variances.size(); ++level) {
    for (int e = 0; e < kColouredEstimators; ++e) {
      out << StrFormat("%-9g %-5s", settings.variances[level], kColouredEstimatorNames[e]);
      for (int p = 0; p < 4; ++p) {
        const RobustFigures& r = statistics[level][e][p].robust;
        out << StrFormat(" %9.5f (%8.5f)%3d", r.median, r.spread, r.beyond);
      }
      out << '\n';
    }
  }
  // The last run has been appended by now, so the streamed table is finished before the other
  // files are written.
  per_run.Finish();
  WriteLabFile(folder, "bias_summary.csv", BiasSummaryTable(settings, statistics).text());
  WriteSettingsFile(folder, line, settings.seed, settings.runs);
}

}  // namespace sysid::lab
