// File: lab_figures.h
//
// The figures of sysid-lab's experiments, drawn from the summary files they
// wrote into FOLDER/lab/ (scripts/run-lab), each named after its experiment:
//   bias-<parameter>     each estimator's mean of a1, a2, b1 or b2 against
//                        the noise variance, with a band of mean +- 1 std
//                        over the runs, and the truth (bias_summary.csv)
//   convergence-error    the rms error of each estimator against N, log-log,
//                        with the 1/sqrt(N) reference line
//                        (convergence_summary.csv)
//   order-<method>-n<N>  the histogram of the order chosen by one method at
//                        record length N, one group of bars per noise
//                        variance (order_summary.csv)
//   tracking-tradeoff    the samples each forgetting factor and window needs
//                        after the switch against its steady-state variance
//                        (tracking_summary.csv)
// Each summary is read as CSV (results/lab_csv.h).
// The number of runs R comes from the experiment's settings file.
#ifndef SYSID_TOOLS_FIGURES_LAB_FIGURES_H_
#define SYSID_TOOLS_FIGURES_LAB_FIGURES_H_

#include <filesystem>
#include <string>
#include <vector>

#include "figure_kit.h"
#include "lab_csv.h"
#include "program_figures.h"

namespace sysid::figures {

// The experiments in the order they are drawn.
[[nodiscard]] const std::vector<std::string>& LabExperiments();

// The figures of `experiment` (a name of LabExperiments()) from the folder
// `lab_dir` that the experiment wrote into. A missing or bad summary leaves
// its figures out with one line naming the file.
[[nodiscard]] ProgramFigures BuildLabFigures(const std::string& experiment,
                                             const std::filesystem::path& lab_dir);

// Where the figures read an experiment's summary table ("bias_summary.csv")
// and its number of runs: the files it wrote into a folder, or what a
// program that ran the experiment itself holds. Either throws
// FigureInputError naming the table for one it cannot give.
class LabSummaries {
 public:
  virtual ~LabSummaries() = default;
  [[nodiscard]] virtual results::CsvTable Table(const std::string& name) const = 0;
  [[nodiscard]] virtual int Runs(const std::string& experiment) const = 0;
};

// The figures of `experiment` from `summaries`, as BuildLabFigures draws them.
[[nodiscard]] ProgramFigures DrawLabFigures(const std::string& experiment,
                                            const LabSummaries& summaries);

// The value of "--runs" in EXPERIMENT_settings.txt in `lab_dir`.
[[nodiscard]] int LabRunCount(const std::filesystem::path& lab_dir, const std::string& experiment);

}  // namespace sysid::figures

#endif  // SYSID_TOOLS_FIGURES_LAB_FIGURES_H_
