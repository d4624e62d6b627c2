// The laboratory's part of the report: what sysid-lab wrote into FOLDER/lab/.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "lab_csv.h"
#include "report.h"
#include "result_files.h"

namespace sysid::report {
namespace {

namespace fs = std::filesystem;

struct ExperimentInfo {
  const char* name;
  const char* question;
};

const std::vector<ExperimentInfo>& Experiments() {
  static const std::vector<ExperimentInfo> kExperiments = {
      {"tracking",
       "Forgetting factors against sliding windows on Dumarel's plant that switches: per "
       "setting, how many samples after the switch the estimates need to lie within the band "
       "around the new parameters, and how much they vary once they have settled."},
      {"bias",
       "Garvent's plant in moving-average noise, estimated by plain least squares, recursive "
       "extended least squares and recursive instrumental variables: the mean and the spread of "
       "each estimate over many noise records at several noise levels, against the truth."},
      {"convergence",
       "The same three estimators on records of rising length N: the rms error of the "
       "estimates against N, beside a reference line falling as 1/sqrt(N)."},
      {"order",
       "Korvane's fifth-order plant on many noise records: how often the AIC order recursion "
       "and the F-test choose each order, against the noise level and the record length."},
  };
  return kExperiments;
}

std::string ReadWhole(const fs::path& file, bool* found) {
  std::ifstream in(file, std::ios::binary);
  *found = static_cast<bool>(in);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  return text.str();
}

LabExperiment CollectExperiment(const fs::path& folder, const ExperimentInfo& info) {
  LabExperiment e;
  e.name = info.name;
  e.question = info.question;
  const fs::path lab = folder / "lab";
  const std::string runs = e.name + "_runs.csv", summary = e.name + "_summary.csv",
                    settings = e.name + "_settings.txt";
  std::vector<std::string> missing;
  std::string summary_text, settings_text;
  for (const std::string& file : {runs, summary, settings}) {
    bool found = false;
    const std::string text = ReadWhole(lab / file, &found);
    if (!found) {
      missing.push_back("lab/" + file);
      continue;
    }
    e.files.push_back("lab/" + file);
    if (file == summary) summary_text = text;
    if (file == settings) settings_text = text;
  }
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(lab / "figures", ec)) {
    const std::string file = entry.path().filename().string();
    if (file.rfind(e.name, 0) == 0 && entry.path().extension() == ".png") {
      e.figures.push_back("lab/figures/" + file);
    }
  }
  std::sort(e.figures.begin(), e.figures.end());
  e.ran = !e.files.empty() || !e.figures.empty();
  if (!e.ran) return e;
  if (!missing.empty()) {
    std::string names;
    for (const std::string& name : missing) names += (names.empty() ? "" : ", ") + name;
    e.failure = names + (missing.size() == 1 ? " is missing" : " are missing");
  }
  std::istringstream lines(settings_text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) e.settings.push_back(line);
  }
  if (std::find(missing.begin(), missing.end(), "lab/" + summary) != missing.end()) return e;
  try {
    const results::CsvTable table(summary_text, "lab/" + summary);
    e.header = table.header();
    e.rows = table.cells();
  } catch (const results::ResultFileError& error) {
    if (e.failure.empty()) e.failure = error.what();
  }
  return e;
}

}  // namespace

std::string LabExperiment::Anchor() const { return "lab-" + name; }

const std::vector<std::string>& LabExperimentNames() {
  static const std::vector<std::string> kNames = [] {
    std::vector<std::string> names;
    for (const ExperimentInfo& info : Experiments()) names.push_back(info.name);
    return names;
  }();
  return kNames;
}

std::optional<std::vector<LabExperiment>> CollectLab(const fs::path& folder) {
  if (!fs::is_directory(folder / "lab")) return std::nullopt;
  std::vector<LabExperiment> experiments;
  for (const ExperimentInfo& info : Experiments()) experiments.push_back(CollectExperiment(folder, info));
  return experiments;
}

}  // namespace sysid::report
