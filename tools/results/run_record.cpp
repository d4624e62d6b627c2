#include "run_record.h"

#include <fstream>
#include <sstream>

#include "signal_file.h"

namespace sysid::results {
namespace {

double NumberField(const std::string& field) {
  double value = 0.0;
  return ParseSignalNumber(field, NumberKind::kReal, &value) ? value : 0.0;
}

// An exit status field; anything but a whole number from 0 to 255 counts as
// a failure (status -1).
int StatusField(const std::string& field) {
  const double value = NumberField(field);
  return value >= 0 && value <= 255 && value == static_cast<int>(value) && !field.empty()
             ? static_cast<int>(value)
             : -1;
}

std::optional<std::string> ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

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
    if (fields.size() < 5) continue;
    runs.push_back({fields[0], StatusField(fields[1]), NumberField(fields[2]),
                    fields[3], fields[4]});
  }
  return runs;
}

TypedRun ReadTypedRun(const std::filesystem::path& program_dir) {
  const auto runs = ReadRunRecord(program_dir);
  const std::string record = (program_dir / kRunRecordName).string();
  if (!runs) throw RunRecordError(record + ": missing (the demonstration's record of its runs)");
  for (const RecordedRun& run : *runs) {
    if (run.input_file.empty()) continue;
    TypedRun typed;
    typed.input_file = run.input_file;
    for (const auto& [name, bytes] : {std::pair{run.input_file, &typed.answers},
                                      std::pair{run.console_file, &typed.console}}) {
      const std::filesystem::path file = program_dir / name;
      auto text = ReadBytes(file);
      if (!text) throw RunRecordError(file.string() + ": missing (a file that " + record + " names)");
      *bytes = std::move(*text);
    }
    return typed;
  }
  throw RunRecordError(record + ": no run was given typed answers");
}

std::string TypedAnswers(const std::filesystem::path& program_dir) {
  return ReadTypedRun(program_dir).answers;
}

}  // namespace sysid::results
