// File: lab_computation.h
//
// One computation of sysid-lab-window: an experiment of sysid-lab on the
// settings of its command line (the lab's own grammar and checks), run with
// the lab's library on all cores, watched and stoppable from the window's
// thread. What it gives is what sysid-lab writes for the same line: the
// summary table, as text, and the number of runs; for the tracking
// experiment also the mean estimates of a and b over time with their
// spread over the runs, which sysid-lab does not write.

#ifndef SYSID_TOOLS_LAB_WINDOW_LAB_COMPUTATION_H_
#define SYSID_TOOLS_LAB_WINDOW_LAB_COMPUTATION_H_

#include <map>
#include <string>
#include <vector>

#include "command_line.h"
#include "parallel_runs.h"

namespace sysid::lab_window {

// The mean and standard deviation over the runs of one estimator's a and b
// at the samples t (every sample, or every k-th of a long record).
struct TrackingPath {
  std::string name;  // "λ = 0.99", "window 200"
  std::vector<double> t;
  std::vector<double> mean_a, std_a, mean_b, std_b;
};

struct LabOutcome {
  std::string experiment;                    // "tracking"
  std::vector<std::string> arguments;        // the line it ran, without "sysid-lab"
  std::string command_line;                  // "sysid-lab tracking --runs 200 ...": repeats it
  int runs = 0;
  std::map<std::string, std::string> tables;  // "tracking_summary.csv": its text
  std::vector<TrackingPath> paths;           // tracking: the forgetting factors, then the windows
};

// The arguments of sysid-lab for `experiment` with `values` (flag name:
// value as typed); flags not given keep their defaults.
[[nodiscard]] std::vector<std::string> LabArguments(
    const std::string& experiment, const std::vector<std::pair<std::string, std::string>>& values);

// The number of steps that ComputeLab counts on its watch for `arguments`
// (1 for a line it refuses).
[[nodiscard]] long long ComputationSteps(const std::vector<std::string>& arguments);

// Runs the experiment of `arguments` (checked first: a CommandLineValueError
// or CommandLineUsageError names what is refused) on `threads` threads,
// counting its steps on `watch`. RunsStopped when the watch stops it; a
// LabError, std::bad_alloc or std::length_error when it cannot be done.
[[nodiscard]] LabOutcome ComputeLab(const std::vector<std::string>& arguments, int threads,
                                    lab::RunWatch& watch);

}  // namespace sysid::lab_window

#endif  // SYSID_TOOLS_LAB_WINDOW_LAB_COMPUTATION_H_
