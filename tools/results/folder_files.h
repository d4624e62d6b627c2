// File: folder_files.h
//
// The one way the readers open and list what a demonstration left in its
// folder. Only regular files are read, only inside the folder they were
// given, and only up to a bound far above what the programs write:
//
//   - a name that is absolute or holds "..", or a symbolic link whose target
//     lies outside the folder, is refused ("<file>: outside its folder, not
//     read"); a link that stays inside is followed;
//   - a FIFO, a device, a socket or a folder is refused without being opened
//     for reading ("<file>: not a regular file (a FIFO), not read");
//   - a file over kMaxReadBytes is refused ("<file>: larger than 64 MB, not
//     read").
//
// A program's folder, FOLDER/<Name>, is taken only through SubFolder, which
// refuses one that is a link leading out of FOLDER; inside it the files must
// then stay inside the program's folder itself. Every refusal is a
// ResultFileError of one line naming the file.

#ifndef SYSID_TOOLS_RESULTS_FOLDER_FILES_H_
#define SYSID_TOOLS_RESULTS_FOLDER_FILES_H_

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sysid::results {

// The largest file that is read: a result file, a run record, a console log,
// a typed-answers file, a summary or settings file of the laboratory (the
// largest of them that the demonstration writes is under 1 MB). A lab's
// EXPERIMENT_runs.csv grows with --runs; it is checked, never read.
inline constexpr std::uintmax_t kMaxReadBytes = std::uintmax_t{64} << 20;
inline constexpr const char* kMaxReadBytesText = "64 MB";

// The path to open for `dir`/`relative`, all links resolved; none when there
// is no such file. A ResultFileError when it is refused (see above).
// `shown` is how messages name the file (default: the path); a file that is
// not to be read may be given a larger `max_bytes`.
[[nodiscard]] std::optional<std::filesystem::path> CheckedFile(
    const std::filesystem::path& dir, const std::filesystem::path& relative,
    const std::string& shown = "", std::uintmax_t max_bytes = kMaxReadBytes);

// The bytes of `dir`/`relative`; none when there is no such file. A
// ResultFileError when it is refused.
[[nodiscard]] std::optional<std::string> ReadFolderFile(const std::filesystem::path& dir,
                                                        const std::filesystem::path& relative,
                                                        const std::string& shown = "");

// `root`/`name` as a folder to read from: none when missing; a
// ResultFileError when it is not a folder or a link leading out of `root`.
[[nodiscard]] std::optional<std::filesystem::path> SubFolder(const std::filesystem::path& root,
                                                             const std::filesystem::path& name);

// An entry of a folder: its name on disk, its size, and why it is not read
// (empty when it may be: "not a regular file (a FIFO)").
struct FolderEntry {
  std::filesystem::path name;
  std::uintmax_t bytes = 0;
  std::string refused;
};

// The one line that refuses a file: "<shown>: <why>, not read".
[[nodiscard]] std::string Refusal(const std::string& shown, const std::string& why);

// The entries of `dir` that are files (regular, or links to something), in
// no particular order; none when `dir` cannot be listed. Sub-folders are left
// out.
[[nodiscard]] std::vector<FolderEntry> ListFolder(const std::filesystem::path& dir);

// The files of the folder `root`/`sub` that may be read, whose names start
// with `prefix` and end with `extension` (".png"), as `sub`/NAME, sorted;
// none when that folder is missing or refused.
[[nodiscard]] std::vector<std::string> MatchingFiles(const std::filesystem::path& root,
                                                     const std::filesystem::path& sub,
                                                     const std::string& prefix,
                                                     const std::string& extension);

}  // namespace sysid::results

#endif  // SYSID_TOOLS_RESULTS_FOLDER_FILES_H_
