// The laboratory's part of the report: what sysid-lab wrote into FOLDER/lab/.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "lab_csv.h"
#include "report.h"
#include "result_files.h"
#include "suite_parts.h"

namespace sysid::report {
namespace {

namespace fs = std::filesystem;


std::string ReadWhole(const fs::path& file, bool* found) {
  std::ifstream in(file, std::ios::binary);
  *found = static_cast<bool>(in);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  return text.str();
}

LabExperiment CollectExperiment(const fs::path& folder, const parts::Experiment& info) {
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
    for (const parts::Experiment& info : parts::Experiments()) names.emplace_back(info.name);
    return names;
  }();
  return kNames;
}

std::optional<std::vector<LabExperiment>> CollectLab(const fs::path& folder) {
  if (!fs::is_directory(folder / "lab")) return std::nullopt;
  std::vector<LabExperiment> experiments;
  for (const parts::Experiment& info : parts::Experiments()) experiments.push_back(CollectExperiment(folder, info));
  return experiments;
}

}  // namespace sysid::report
