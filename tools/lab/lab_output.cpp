/*
 * Places an experiment's files in its output folder, each swapped in whole. CheckOutputFolder
 * belongs before the runs; StreamedLabFile then takes rows through Append and needs a closing
 * Finish, which commits them and reports a failure. WriteSettingsFile builds on RepeatLine and
 * WriteLabFile.
 */
#include "lab_output.h"

#include <system_error>

#include "command_line.h"
#include "experiment.h"
#include "text_file.h"

namespace sysid::lab {

std::filesystem::path OutputFolder(const CommandLine& line, const std::filesystem::path& cwd) {
  const std::filesystem::path out = line.CheckedText("out");
  return out.is_absolute() ? out : cwd / out;
}

void CheckOutputFolder(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // Tests the outcome rather than the error code: an existing folder passes, a plain file in its
  // place does not.
  if (!std::filesystem::is_directory(dir, ec)) {
    throw LabError{"cannot create the folder " + dir.string()};
  }
  const std::filesystem::path probe = dir / ".sysid-lab-probe";
  if (!ReplaceFileWhole(probe, "")) throw LabError{"cannot write into the folder " + dir.string()};
  std::filesystem::remove(probe, ec);
}

void WriteLabFile(const std::filesystem::path& dir, const std::string& name,
                  const std::string& text) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // Text without a final newline gets one; empty text stays empty.
  const bool ended = text.empty() || text.back() == '\n';
  if (!ReplaceFileWhole(dir / name, ended ? text : text + '\n')) {
    throw LabError{"cannot write " + (dir / name).string()};
  }
}

namespace {

std::filesystem::path InCreatedFolder(const std::filesystem::path& dir, const std::string& name) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir / name;
}

}  // namespace

// path_ is declared before replacement_, so the folder creation has run by the time the
// replacement is set up on that path.
StreamedLabFile::StreamedLabFile(const std::filesystem::path& dir, const std::string& name)
    : path_(InCreatedFolder(dir, name)), replacement_(path_) {}

void StreamedLabFile::Append(std::string_view text) {
  // back() on an empty view is undefined, and empty text must leave ended_ as it was.
  if (text.empty()) return;
  (void)replacement_.Append(text);
  ended_ = text.back() == '\n';
}

void StreamedLabFile::Finish() {
  if (!ended_) (void)replacement_.Append("\n");
  if (!replacement_.Commit()) throw LabError{"cannot write " + path_.string()};
}

std::string RepeatLine(const CommandLine& line) {
  std::string repeat = line.Name();
  for (const FlagRow& row : line.command()->flags) {
    // Neither changes a result.
    if (row.name == "out" || row.name == "threads") continue;
    repeat += " --" + row.name + " " + line.Text(row.name);
  }
  return repeat;
}

void WriteSettingsFile(const std::filesystem::path& folder, const CommandLine& line,
                       std::uint64_t seed, int runs) {
  // Seed 9 with 6 runs gives "seeds 9 .. 14".
  WriteLabFile(folder, line.command()->name + "_settings.txt",
               RepeatLine(line) + "\nseeds " + std::to_string(seed) + " .. " +
                   std::to_string(seed + static_cast<std::uint64_t>(runs) - 1) + "\n");
}

}  // namespace sysid::lab
