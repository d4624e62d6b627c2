/*
 * Builds the part of the command line that all experiments share and reads the run count and first
 * seed back from it, checking the two against each other.
 */
#include "experiment.h"

#include <limits>
#include <stdexcept>
#include <string>

#include "suite_parts.h"

namespace sysid::lab {

Command ExperimentCommand(const std::string& name, const std::string& runs_default,
                          const std::vector<FlagRow>& own) {
  const parts::Experiment* experiment = parts::FindExperiment(name);
  // A name the manifest lacks is a programming error, not a user's mistake, hence logic_error.
  if (experiment == nullptr) throw std::logic_error("no experiment " + name + " in the manifest");
  Command command{name, std::string(experiment->summary), {}, "", {}, {}, ""};
  command.flags = {
      {"runs", "N", runs_default, "number of runs, each with its own noise record",
       WholeNumber({1}, {100000000})},
      {"seed", "S", "1",
       "noise seed of run 0; run r uses seed + r, which stays below 2^64 (seed 0\nis the suite's own noise)",
       Seed()},
      {"threads", "T", "0", "threads to spread the runs over; 0: all cores", WholeNumber({0}, {1024})},
      {"out", "DIR", ".", "folder for the CSV and settings files", Text()},
  };
  command.flags.insert(command.flags.end(), own.begin(), own.end());
  return command;
}

int RunCount(const CommandLine& line) { return line.WholeNumber("runs"); }

std::uint64_t FirstSeed(const CommandLine& line) {
  const std::uint64_t seed = line.Seed("seed");
  // Found by subtraction because seed + runs - 1 could itself wrap. With 3 runs the last seed
  // allowed is 2^64 - 3, and run 2 then uses 2^64 - 1.
  const std::uint64_t last = std::numeric_limits<std::uint64_t>::max() -
                             static_cast<std::uint64_t>(RunCount(line) - 1);
  if (seed > last) {
    throw CommandLineValueError("--seed must be a whole number from 0 to " + std::to_string(last) +
                                " with --runs " + std::to_string(RunCount(line)) +
                                " (run r uses seed + r), not " + QuotedValue(line.Text("seed")));
  }
  return seed;
}

void CheckLabLine(const CommandLine& line) {
  // Each flag's own check goes first, so a malformed --runs or --seed is refused before the two
  // are compared.
  line.CheckAll();
  (void)FirstSeed(line);
}

}  // namespace sysid::lab
