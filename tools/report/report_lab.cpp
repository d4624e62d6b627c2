// The laboratory's part of the report: what sysid-lab wrote into FOLDER/lab/.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "report.h"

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
    std::vector<std::vector<std::string>> table = ParseCsv(summary_text);
    if (table.empty()) throw std::runtime_error("it is empty");
    e.header = std::move(table.front());
    e.rows.assign(std::make_move_iterator(table.begin() + 1), std::make_move_iterator(table.end()));
    if (e.rows.empty()) throw std::runtime_error("it holds its header line only");
    for (std::size_t i = 0; i < e.rows.size(); ++i) {
      if (e.rows[i].size() != e.header.size()) {
        throw std::runtime_error("row " + std::to_string(i + 1) + " holds " +
                                 std::to_string(e.rows[i].size()) + " fields, the header " +
                                 std::to_string(e.header.size()));
      }
    }
  } catch (const std::exception& error) {
    e.header.clear();
    e.rows.clear();
    if (e.failure.empty()) e.failure = "lab/" + summary + ": " + error.what();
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

std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false, field_started = false;
  std::size_t line = 1, quote_line = 0;
  const auto end_row = [&] {
    row.push_back(std::move(field));
    field.clear();
    rows.push_back(std::move(row));
    row.clear();
    field_started = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (quoted) {
      if (ch == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (ch == '"') {
        quoted = false;
      } else {
        if (ch == '\n') ++line;
        field += ch;
      }
      continue;
    }
    if (ch == '"' && field.empty()) {
      quoted = true;
      field_started = true;
      quote_line = line;
    } else if (ch == ',') {
      row.push_back(std::move(field));
      field.clear();
      field_started = true;
    } else if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      // dropped: the line end follows
    } else if (ch == '\n') {
      ++line;
      if (field_started || !row.empty()) end_row();  // a blank line holds no row
    } else {
      field += ch;
      field_started = true;
    }
  }
  if (quoted) throw std::runtime_error("a quoted field from line " + std::to_string(quote_line) + " is not closed");
  if (field_started || !row.empty()) end_row();
  return rows;
}

}  // namespace sysid::report
