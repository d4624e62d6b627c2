// File: lab.h
//
// sysid-lab: experiments that run the suite's estimators many times on
// fresh noise and measure how they behave.
//
//   sysid-lab tracking [flags]     forgetting factors against sliding windows
//                                  on Dumarel's switching plant
//   sysid-lab bias [flags]         plain LS, recursive extended LS, recursive IV
//                                  and one-shot extended LS on moving-average
//                                  noise, against the truth
//   sysid-lab convergence [flags]  their rms error against the record length N
//   sysid-lab order [flags]        AIC order recursion, F-test and pure AIC
//                                  search on Korvane's fifth-order plant
//   sysid-lab EXPERIMENT --help    the experiment's flags and their defaults
//
// Every experiment writes EXPERIMENT_runs.csv (one row per run and
// estimator), EXPERIMENT_summary.csv and EXPERIMENT_settings.txt (the command
// line that repeats it exactly, and its seeds) into --out, and prints its
// summary.

#ifndef SYSID_TOOLS_LAB_LAB_H_
#define SYSID_TOOLS_LAB_LAB_H_

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "command_line.h"

namespace sysid::lab {

// sysid-lab's grammar: an experiment is a command.
const Grammar& LabGrammar();

// Runs sysid-lab with `args` (without the program name) in `cwd`; progress
// goes to `terminal` when it is not null. Exit status 2 for a usage error
// (an unknown experiment or flag, a flag without its value), 1 for a value
// its check refuses, a request beyond the machine's memory or threads, an
// output folder or a file that cannot be written, each one line on `err`.
int RunLab(const std::vector<std::string>& args, const std::filesystem::path& cwd,
           std::ostream& out, std::ostream& err, std::ostream* terminal = nullptr);

}  // namespace sysid::lab

#endif  // SYSID_TOOLS_LAB_LAB_H_
