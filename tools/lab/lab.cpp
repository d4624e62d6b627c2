#include "lab.h"

#include <functional>
#include <map>
#include <ostream>

#include "coloured.h"
#include "lab_common.h"
#include "tracking.h"
#include "order.h"

namespace sysid::lab {
namespace {

struct Experiment {
  std::string summary;
  std::function<std::vector<FlagDefinition>()> flags;
  std::function<void(const Flags&, const std::filesystem::path&, int, std::ostream&,
                     std::ostream*)>
      run;
};

const std::map<std::string, Experiment>& Experiments() {
  static const std::map<std::string, Experiment> experiments = {
      {"bias",
       {"plain LS, recursive extended LS, recursive IV and one-shot extended LS on coloured "
        "noise: mean and std against the truth",
        BiasFlags, BiasExperiment}},
      {"convergence",
       {"rms error of the four estimators of bias against the record length N", ConvergenceFlags,
        ConvergenceExperiment}},
      {"order",
       {"AIC order recursion, F-test and pure AIC search on Korvane's fifth-order plant: the "
        "chosen order against noise and N",
        OrderFlags, OrderExperiment}},
      {"tracking",
       {"forgetting factors against sliding windows on Dumarel's switching plant", TrackingFlags,
        TrackingExperiment}},
  };
  return experiments;
}

std::string Usage() {
  std::string text =
      "sysid-lab: experiments that run the suite's estimators on many noise records.\n"
      "\n"
      "  sysid-lab EXPERIMENT [--flag value ...]\n"
      "  sysid-lab EXPERIMENT --help\n"
      "\n"
      "Experiments:\n";
  for (const auto& [name, experiment] : Experiments()) {
    text += "  " + name + std::string(12 - name.size(), ' ') + experiment.summary + "\n";
  }
  text +=
      "\nEach writes EXPERIMENT_runs.csv, EXPERIMENT_summary.csv and EXPERIMENT_settings.txt\n"
      "(the command line that repeats it exactly) into --out.\n";
  return text;
}

std::string FlagHelp(const std::string& name, const Experiment& experiment) {
  std::string text = "sysid-lab " + name + ": " + experiment.summary + "\n\n";
  for (const FlagDefinition& flag : experiment.flags()) {
    text += "  --" + flag.name + std::string(flag.name.size() < 10 ? 10 - flag.name.size() : 1, ' ') +
            flag.help + " (default " + flag.fallback + ")\n";
  }
  return text;
}

}  // namespace

int RunLab(const std::vector<std::string>& args, const std::filesystem::path& cwd,
           std::ostream& out, std::ostream& err, std::ostream* terminal) {
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    (args.empty() ? err : out) << Usage();
    return args.empty() ? 1 : 0;
  }
  const auto experiment = Experiments().find(args[0]);
  if (experiment == Experiments().end()) {
    std::string names;
    for (const auto& entry : Experiments()) names += (names.empty() ? "" : ", ") + entry.first;
    err << "sysid-lab: unknown experiment \"" << args[0] << "\" (one of: " << names << ")\n";
    return 1;
  }
  if (args.size() == 2 && (args[1] == "--help" || args[1] == "-h")) {
    out << FlagHelp(args[0], experiment->second);
    return 0;
  }
  try {
    const Flags flags(experiment->second.flags(),
                      std::vector<std::string>(args.begin() + 1, args.end()));
    const int threads = ThreadCount(flags);
    experiment->second.run(flags, OutputFolder(flags, cwd), threads, out, terminal);
    return 0;
  } catch (const LabError& e) {
    err << "sysid-lab " << args[0] << ": " << e.message << '\n';
    return 1;
  }
}

}  // namespace sysid::lab
