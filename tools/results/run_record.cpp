/*
 * Reads a record in stages: ReadRecordLines drops the header and splits the lines, ReadRunRecord
 * converts their fields, and ReadTypedRun picks one run and loads the two files it names. A
 * missing record travels up as an empty optional until ReadTypedRun turns it into a
 * RunRecordError. Nothing is kept between calls, so each call reads the files again.
 */
#include "run_record.h"

#include <cmath>
#include <sstream>

#include "folder_files.h"
#include "signal_file.h"

namespace sysid::results {

int StatusField(const std::string& field) {
  double value = 0.0;
  // The range is tested before the cast, and -1 lies outside it, so a failure cannot pass for a
  // real status: "255" gives 255, "256" gives -1.
  return ParseSignalNumber(field, NumberKind::kInteger, &value) && value >= 0 && value <= 255
             ? static_cast<int>(value)
             : -1;
}

double SecondsField(const std::string& field, const std::filesystem::path& record,
                    const std::string& where) {
  constexpr double kDay = 86400.0;
  double value = 0.0;
  // NaN needs the isfinite test, since both comparisons are false for it. Exactly 86400 still
  // passes.
  if (!ParseSignalNumber(field, NumberKind::kReal, &value) || !std::isfinite(value) || value < 0 ||
      value > kDay) {
    throw RunRecordError(record.string() + ": " + where + ": seconds \"" + field +
                         "\" is not a number from 0 to " + std::to_string(int(kDay)));
  }
  return value;
}

std::vector<std::string> RecordFields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const auto tab = line.find('\t', start);
    // Empty fields are kept, also at the end: "a\t0\t1.5\tc\t" gives five fields, the last one
    // empty. ReadRunRecord needs that fifth field for a run without answers.
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return fields;
}

std::optional<std::vector<std::vector<std::string>>> ReadRecordLines(
    const std::filesystem::path& file) {
  const auto text = ReadFolderFile(file.parent_path(), file.filename());
  if (!text) return std::nullopt;
  std::istringstream in(*text);
  std::vector<std::vector<std::string>> lines;
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    if (!line.empty()) lines.push_back(RecordFields(line));
  }
  return lines;
}

std::optional<std::vector<RecordedRun>> ReadRunRecord(const std::filesystem::path& program_dir) {
  const std::filesystem::path record = program_dir / kRunRecordName;
  const auto lines = ReadRecordLines(record);
  if (!lines) return std::nullopt;
  std::vector<RecordedRun> runs;
  for (std::size_t i = 0; i < lines->size(); ++i) {
    const auto& fields = (*lines)[i];
    // A short line is skipped before its seconds are checked, but it still counts in i, so "run 3"
    // in an error is the third non-empty line after the header.
    if (fields.size() < 5) continue;
    runs.push_back({fields[0], StatusField(fields[1]), SecondsField(fields[2], record, "run " + std::to_string(i + 1)),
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
    // Each name is paired with the member that receives its bytes, so both files share one check
    // for absence.
    for (const auto& [name, bytes] : {std::pair{run.input_file, &typed.answers},
                                      std::pair{run.console_file, &typed.console}}) {
      auto text = ReadFolderFile(program_dir, name);
      if (!text) {
        throw RunRecordError((program_dir / name).string() + ": missing (a file that " + record +
                             " names)");
      }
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
