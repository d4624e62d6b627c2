/*
 * Turns the tab-separated record of a program's runs into typed rows and finds the answers typed
 * into one of them. ReadRecordLines drops the header and splits the other lines with RecordFields,
 * ReadRunRecord builds runs from those fields, and TypedAnswers loads the input file of the first
 * run that names one. A record that cannot be opened is nullopt from the two readers and becomes
 * an exception only in TypedAnswers.
 */
#include "run_record.h"

#include <fstream>
#include <sstream>

#include "signal_file.h"

namespace sysid::report {
namespace {

// A field that does not parse counts as 0, so a bad number does not drop its row.
double NumberField(const std::string& field) {
  double value = 0.0;
  return ParseSignalNumber(field, NumberKind::kReal, &value) ? value : 0.0;
}

}  // namespace

// Empty fields keep their place: "a\t\tb" gives "a", "" and "b", and a trailing tab adds an empty
// last field.
std::vector<std::string> RecordFields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const auto tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return fields;
}

std::optional<std::vector<std::vector<std::string>>> ReadRecordLines(
    const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::vector<std::string>> lines;
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    if (!line.empty()) lines.push_back(RecordFields(line));
  }
  return lines;
}

std::optional<std::vector<RecordedRun>> ReadRunRecord(const std::filesystem::path& program_dir) {
  const auto lines = ReadRecordLines(program_dir / kRunRecordName);
  if (!lines) return std::nullopt;
  std::vector<RecordedRun> runs;
  for (const auto& fields : *lines) {
    // Indexes 0 to 4 are read below, so shorter rows are skipped; extra fields are ignored.
    if (fields.size() < 5) continue;
    runs.push_back({fields[0], static_cast<int>(NumberField(fields[1])), NumberField(fields[2]),
                    fields[3], fields[4]});
  }
  return runs;
}

std::string TypedAnswers(const std::filesystem::path& program_dir) {
  const auto runs = ReadRunRecord(program_dir);
  const std::string record = (program_dir / kRunRecordName).string();
  if (!runs) throw RunRecordError(record + ": missing (the demonstration's record of its runs)");
  for (const RecordedRun& run : *runs) {
    if (run.input_file.empty()) continue;
    const std::filesystem::path file = program_dir / run.input_file;
    std::ifstream in(file, std::ios::binary);
    if (!in) throw RunRecordError(file.string() + ": missing (the answers that " + record + " names)");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  throw RunRecordError(record + ": no run was given typed answers");
}

}  // namespace sysid::report
