// File: lab_output.h
//
// The output folder of an experiment and the files it writes there: its CSV
// tables and, last, EXPERIMENT_settings.txt, the command line that repeats
// the run exactly and the seeds of its runs. Each file is written whole to a
// temporary beside it and renamed over the old one, so that a full disk or a
// kill leaves the last good file.

#ifndef SYSID_TOOLS_LAB_LAB_OUTPUT_H_
#define SYSID_TOOLS_LAB_LAB_OUTPUT_H_

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "text_file.h"

namespace sysid {
class CommandLine;
}

namespace sysid::lab {

// The folder of "--out" (default: the working directory `cwd`).
std::filesystem::path OutputFolder(const CommandLine& line, const std::filesystem::path& cwd);

// Creates `dir` if needed and writes a file into it and removes it again,
// before any run: a folder that cannot be created or written is a LabError
// naming it.
void CheckOutputFolder(const std::filesystem::path& dir);

// Creates `dir` if needed and writes `text` to dir/name; a file that cannot
// be written is a LabError naming it.
void WriteLabFile(const std::filesystem::path& dir, const std::string& name,
                  const std::string& text);

// A lab file written as its rows come (a runs table in run order, as the
// runs finish) into a temporary beside it, and renamed over dir/name by
// Finish() only once whole. A failed write is kept and reported by Finish(),
// a LabError naming the file, so that the runs and their summary go on.
class StreamedLabFile {
 public:
  StreamedLabFile(const std::filesystem::path& dir, const std::string& name);
  void Append(std::string_view text);
  void Finish();

 private:
  std::filesystem::path path_;
  FileReplacement replacement_;
  bool ended_ = true;  // the text so far ends a line (or is empty)
};

// "sysid-lab EXPERIMENT --flag value ...": every flag that changes a result,
// with its value.
std::string RepeatLine(const CommandLine& line);

// Writes EXPERIMENT_settings.txt: the command line that repeats the run and
// the seeds of its runs.
void WriteSettingsFile(const std::filesystem::path& folder, const CommandLine& line,
                       std::uint64_t seed, int runs);

}  // namespace sysid::lab

#endif  // SYSID_TOOLS_LAB_LAB_OUTPUT_H_
