// File: bias.h
//
// The bias experiment: the mean and standard deviation of each of the four
// estimates of the coloured plant (coloured_plant.h) over the runs, at
// several noise variances, against the truth.

#ifndef SYSID_TOOLS_LAB_BIAS_H_
#define SYSID_TOOLS_LAB_BIAS_H_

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

struct BiasSettings {
  int runs = 200;
  std::uint64_t seed = 1;
  int samples = 600;
  std::vector<double> variances = {0.01, 0.1, 0.5, 1.0};
};

// result[r][level][estimator]: run r at noise level `level`.
using BiasRun = std::vector<std::array<PlantEstimate, kColouredEstimators>>;
std::vector<BiasRun> RunBias(const BiasSettings& settings, int threads, Progress* progress = nullptr);

// Mean, standard deviation and standard error of the mean of one estimate,
// and its robust figures (robust_spread.h): a rare wild record moves the
// first three, not these.
struct EstimateStatistics {
  double mean, std, se;
  RobustFigures robust;
};
// statistics[level][estimator][parameter]
using BiasStatistics =
    std::vector<std::array<std::array<EstimateStatistics, 4>, kColouredEstimators>>;
// From the runs, or from their estimates held in `columns` (one a level,
// estimator and parameter, in that nesting), with the same numbers.
BiasStatistics SummariseBias(const BiasSettings& settings, const std::vector<BiasRun>& runs);
BiasStatistics SummariseBias(const BiasSettings& settings, RunColumns& columns);

// How many standard errors the mean of `s` lies from `truth` (0 where the
// standard error is 0).
double BiasInSe(const EstimateStatistics& s, double truth);

// The table bias_summary.csv of `statistics`.
CsvTable BiasSummaryTable(const BiasSettings& settings, const BiasStatistics& statistics);

// The command "sysid-lab bias" and the settings its line gives (checked).
Command BiasCommand();
BiasSettings BiasFromLine(const CommandLine& line);
void BiasExperiment(const CommandLine& line, const std::filesystem::path& folder, int threads,
                    std::ostream& out, std::ostream* terminal);

}  // namespace sysid::lab

#endif  // SYSID_TOOLS_LAB_BIAS_H_
