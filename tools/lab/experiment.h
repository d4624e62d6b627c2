// File: experiment.h
//
// What every experiment of sysid-lab is: a command of sysid-lab's grammar
// (kit/command_line.h) whose flags are the shared ones (--runs, --seed,
// --threads, --out) and then its own, and a run on its parsed command line.

#ifndef SYSID_TOOLS_LAB_EXPERIMENT_H_
#define SYSID_TOOLS_LAB_EXPERIMENT_H_

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "command_line.h"

namespace sysid::lab {

// A request the machine cannot meet or a file that cannot be written: one
// line, exit status 1.
struct LabError {
  std::string message;
};

// The command `name` with the shared flags, then `own`; its summary is the
// suite's manifest's (suite_parts.h).
Command ExperimentCommand(const std::string& name, const std::string& runs_default,
                          const std::vector<FlagRow>& own);

// The number of runs of "--runs": 1 to 10^8.
int RunCount(const CommandLine& line);

// The noise seed of run 0, "--seed": run r uses seed + r, so the last run's
// seed + runs - 1 must stay below 2^64 (it would wrap round to the suite's
// own noise, seed 0). A CommandLineValueError naming both flags otherwise.
std::uint64_t FirstSeed(const CommandLine& line);

// Every value of `line` checked as sysid-lab checks it before any run: each
// flag's own check, then the seeds of the runs (FirstSeed). A
// CommandLineValueError naming what is refused.
void CheckLabLine(const CommandLine& line);

// An experiment's run: reads its settings from `line`, runs on `threads`
// threads, writes its files into `folder` and prints its summary on `out`,
// progress on `terminal` when it is not null.
using ExperimentRun = void (*)(const CommandLine& line, const std::filesystem::path& folder,
                               int threads, std::ostream& out, std::ostream* terminal);

}  // namespace sysid::lab

#endif  // SYSID_TOOLS_LAB_EXPERIMENT_H_
