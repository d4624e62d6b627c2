// File: run_record.h
//
// The record that the demonstration (scripts/run-demo) keeps of every run of
// a program, FOLDER/<Name>/demo-run.tsv: one tab-separated line per run after
// a header line, with
//
//   command   the command as it ran in the program's folder, in the run's
//             encoding ("isvarde < demo-run-1.input")
//   status    its exit status
//   seconds   how long it took
//   console   the file that holds what it printed (stdout and stderr)
//   input     the file that holds the answers typed on its standard input,
//             or empty
//
// The answers file is the one place where the demonstration's answers to a
// dialogue (Isvarde's and Jorvick's) are kept: the report shows them with the
// command, the figure tool draws the transfer function they give. The record
// and the files it names start with "demo-", which the fidelity comparison
// leaves out.

#ifndef SYSID_TOOLS_RESULTS_RUN_RECORD_H_
#define SYSID_TOOLS_RESULTS_RUN_RECORD_H_

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sysid::results {

// The name of the record in a program's folder.
inline constexpr const char* kRunRecordName = "demo-run.tsv";

// One line of the record.
struct RecordedRun {
  std::string command;       // in the run's encoding
  int status = 0;
  double seconds = 0.0;
  std::string console_file;  // relative to the program's folder
  std::string input_file;    // relative to the program's folder, or empty
};

// A record or an answers file that is missing or does not hold what the
// demonstration writes.
class RunRecordError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An exit status field (of this record or of FOLDER/demo-parts.tsv):
// anything but a whole number from 0 to 255 counts as a failure (-1).
[[nodiscard]] int StatusField(const std::string& field);

// A seconds field: a finite number from 0 to a day; else a RunRecordError
// "<record>: <where>: seconds ..." (`where`: "run 2", "part Dumarel").
[[nodiscard]] double SecondsField(const std::string& field, const std::filesystem::path& record,
                                  const std::string& where);

// The tab-separated fields of a record line.
[[nodiscard]] std::vector<std::string> RecordFields(const std::string& line);

// The lines of a tab-separated record after its header, split into fields;
// none when there is no such file (a refused one is a ResultFileError, see
// folder_files.h).
[[nodiscard]] std::optional<std::vector<std::vector<std::string>>> ReadRecordLines(
    const std::filesystem::path& file);

// The runs recorded in `program_dir`/demo-run.tsv, in the order they ran;
// none when there is no record. Lines of fewer than five fields are left out;
// a status that is not a whole number from 0 to 255 reads as -1 (failed); a
// number of seconds that is not one from 0 to a day is a RunRecordError.
[[nodiscard]] std::optional<std::vector<RecordedRun>> ReadRunRecord(
    const std::filesystem::path& program_dir);

// The first run of a program's folder that was given answers: the bytes of
// its answers file and of what it printed, in the run's encoding.
struct TypedRun {
  std::string input_file;  // relative to the program's folder
  std::string answers;
  std::string console;
};

// The first run of `program_dir` that was given answers. A RunRecordError,
// naming the file, when the record, the answers file or the console file is
// missing or no run was given any.
[[nodiscard]] TypedRun ReadTypedRun(const std::filesystem::path& program_dir);

// What was typed into that run: ReadTypedRun(program_dir).answers.
[[nodiscard]] std::string TypedAnswers(const std::filesystem::path& program_dir);

}  // namespace sysid::results

#endif  // SYSID_TOOLS_RESULTS_RUN_RECORD_H_
