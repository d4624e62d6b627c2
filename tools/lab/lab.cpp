#include "lab.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <new>
#include <ostream>
#include <stdexcept>

#include "bias.h"
#include "coloured_plant.h"
#include "convergence.h"
#include "experiment.h"
#include "lab_output.h"
#include "order.h"
#include "parallel_runs.h"
#include "text.h"
#include "tracking.h"

namespace sysid::lab {
namespace {

// An experiment's run, and the rows of its runs table that one run gives.
struct Experiment {
  ExperimentRun run;
  double (*rows_per_run)(const CommandLine& line);
};

// The number of values of a checked list flag.
double Count(const CommandLine& line, const char* flag) {
  const std::string list = line.Text(flag);
  return static_cast<double>(std::count(list.begin(), list.end(), ',') + 1);
}

const std::map<std::string, Experiment>& Experiments() {
  static const std::map<std::string, Experiment> experiments = {
      // Their runs tables stream to the files and their estimates to the
      // summary's columns (run_columns.h): nothing grows with the runs.
      {"bias", {BiasExperiment, [](const CommandLine&) { return 0.0; }}},
      {"convergence", {ConvergenceExperiment, [](const CommandLine&) { return 0.0; }}},
      {"order",
       {OrderExperiment,
        [](const CommandLine& line) {
          return Count(line, "lengths") * Count(line, "variances") * kOrderMethods;
        }}},
      {"tracking",
       {TrackingExperiment,
        // Its runs table streams to the file: nothing grows with the runs.
        [](const CommandLine&) { return 0.0; }}},
  };
  return experiments;
}

// A row of a runs table held as results and as CSV text (twice, while it
// is written), generously.
constexpr double kBytesPerRow = 256;

// The memory the process may have: the machine's, or less under a limit.
double MemoryAvailable() {
  double bytes = static_cast<double>(sysconf(_SC_PHYS_PAGES)) * static_cast<double>(sysconf(_SC_PAGE_SIZE));
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    bytes = std::min(bytes, static_cast<double>(limit.rlim_cur));
  }
  return bytes;
}

constexpr const char* kAskForLess = "; ask for fewer runs or shorter records";

std::string MemoryRefusal(double bytes) {
  return StrFormat("needs about %.1f GB", bytes / 1e9) + kAskForLess;
}

// The records and estimators outgrew the memory the process may have.
std::string OutOfMemory(double bytes) {
  return StrFormat("out of memory: its tables need about %.1f GB of the %.1f GB it may have",
                   bytes / 1e9, MemoryAvailable() / 1e9) +
         kAskForLess;
}

}  // namespace

const Grammar& LabGrammar() {
  static const Grammar grammar{
      "sysid-lab",
      "EXPERIMENT",
      "Experiments that run the suite's estimators on many noise records.\n",
      // In the manifest's order, the order in which scripts/run-lab runs them.
      {TrackingCommand(), BiasCommand(), ConvergenceCommand(), OrderCommand()},
      "Each writes EXPERIMENT_runs.csv, EXPERIMENT_summary.csv and, last,\n"
      "EXPERIMENT_settings.txt (the command line that repeats it exactly) into --out.\n"
      "\n"
      "Exit status: 0 done; 1 a value that its check refuses, a request for more\n"
      "memory or threads than the machine gives (refused before any run where it\n"
      "can be foreseen), an --out folder that cannot be made or written (refused\n"
      "before any run), or a file that cannot be written (the earlier file kept\n"
      "whole); 2 an unknown experiment or flag, a flag given twice, a flag without\n"
      "its value, or a stray argument.\n",
      true};
  return grammar;
}

int RunLab(const std::vector<std::string>& args, const std::filesystem::path& cwd,
           std::ostream& out, std::ostream& err, std::ostream* terminal) {
  return RunCommandLine(LabGrammar(), args, out, err, [&](const CommandLine& line) {
    // Every value is checked before any run starts.
    CheckLabLine(line);
    const Experiment& experiment = Experiments().at(line.command()->name);
    const double bytes = RunCount(line) * experiment.rows_per_run(line) * kBytesPerRow;
    try {
      if (bytes > MemoryAvailable()) throw LabError{MemoryRefusal(bytes)};
      const int threads = ThreadCount(line);
      const std::filesystem::path folder = OutputFolder(line, cwd);
      CheckOutputFolder(folder);
      experiment.run(line, folder, threads, out, terminal);
      return 0;
    } catch (const LabError& e) {
      err << line.Name() << ": " << e.message << '\n';
      return 1;
    } catch (const std::bad_alloc&) {
      err << line.Name() << ": " << OutOfMemory(bytes) << '\n';
      return 1;
    } catch (const std::length_error&) {
      err << line.Name() << ": " << OutOfMemory(bytes) << '\n';
      return 1;
    }
  });
}

}  // namespace sysid::lab
