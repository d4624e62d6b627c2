#include "lab.h"

#include <map>
#include <ostream>

#include "bias.h"
#include "convergence.h"
#include "experiment.h"
#include "lab_output.h"
#include "order.h"
#include "parallel_runs.h"
#include "tracking.h"

namespace sysid::lab {
namespace {

const std::map<std::string, ExperimentRun>& Runs() {
  static const std::map<std::string, ExperimentRun> runs = {
      {"bias", BiasExperiment},
      {"convergence", ConvergenceExperiment},
      {"order", OrderExperiment},
      {"tracking", TrackingExperiment},
  };
  return runs;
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
      "Exit status: 0 done; 1 a value that its check refuses, or a file that cannot\n"
      "be written; 2 an unknown experiment or flag, a flag without its value, or a\n"
      "stray argument.\n"};
  return grammar;
}

int RunLab(const std::vector<std::string>& args, const std::filesystem::path& cwd,
           std::ostream& out, std::ostream& err, std::ostream* terminal) {
  return RunCommandLine(LabGrammar(), args, out, err, [&](const CommandLine& line) {
    // Every value is checked before any run starts.
    line.CheckAll();
    try {
      Runs().at(line.command()->name)(line, OutputFolder(line, cwd), ThreadCount(line), out,
                                      terminal);
      return 0;
    } catch (const LabError& e) {
      err << line.Name() << ": " << e.message << '\n';
      return 1;
    }
  });
}

}  // namespace sysid::lab
