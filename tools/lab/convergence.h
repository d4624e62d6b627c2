// File: convergence.h
//
// The convergence experiment: the root-mean-square error of each of the four
// estimators of the coloured plant (coloured_plant.h) against the record
// length N.

#ifndef SYSID_TOOLS_LAB_CONVERGENCE_H_
#define SYSID_TOOLS_LAB_CONVERGENCE_H_

#include <array>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <vector>

#include "coloured_plant.h"
#include "csv_table.h"
#include "experiment.h"
#include "parallel_runs.h"
#include "robust_spread.h"
#include "run_columns.h"

namespace sysid::lab {

struct ConvergenceSettings {
  int runs = 100;
  std::uint64_t seed = 1;
  std::vector<int> lengths = {100, 200, 400, 800, 1600, 3200};
  double variance = 0.1;
};

// result[r][length][estimator]: the error |theta^ - theta| (Euclidean) of run r.
using ConvergenceRun = std::vector<std::array<double, kColouredEstimators>>;
std::vector<ConvergenceRun> RunConvergence(const ConvergenceSettings& settings, int threads,
                                           Progress* progress = nullptr);
// rms[length][estimator] over the runs, and each estimator's log-log slope
// of the rms error against N (least squares over the lengths; NaN when the
// lengths hold fewer than two different values).
// robust[length][estimator]: the median error, its robust spread and the
// runs beyond five of them (robust_spread.h).
struct ConvergenceSummary {
  std::vector<std::array<double, kColouredEstimators>> rms;
  std::vector<std::array<RobustFigures, kColouredEstimators>> robust;
  std::array<double, kColouredEstimators> slope;
};
// From the runs, or from their errors held in `columns` (one a length and
// estimator, in that nesting), with the same numbers.
ConvergenceSummary SummariseConvergence(const ConvergenceSettings& settings,
                                        const std::vector<ConvergenceRun>& runs);
ConvergenceSummary SummariseConvergence(const ConvergenceSettings& settings, RunColumns& columns);

// The 1/sqrt(N) reference line at each length, through riv's rms error at
// the first length.
std::vector<double> ConvergenceReference(const ConvergenceSettings& settings,
                                         const ConvergenceSummary& summary);

// The table convergence_summary.csv of `summary`.
CsvTable ConvergenceSummaryTable(const ConvergenceSettings& settings,
                                 const ConvergenceSummary& summary);

// The command "sysid-lab convergence" and the settings its line gives (checked).
Command ConvergenceCommand();
ConvergenceSettings ConvergenceFromLine(const CommandLine& line);
void ConvergenceExperiment(const CommandLine& line, const std::filesystem::path& folder,
                           int threads, std::ostream& out, std::ostream* terminal);

}  // namespace sysid::lab

#endif  // SYSID_TOOLS_LAB_CONVERGENCE_H_
