// File: text_file.h
//
// Writing the programs' result files: each file is composed in memory and
// written whole, so that a file is either complete or reported.

#ifndef SYSID_KIT_TEXT_FILE_H_
#define SYSID_KIT_TEXT_FILE_H_

#include <filesystem>
#include <string_view>

namespace sysid {

// Creates or replaces `file` with `contents`, written as they stand; false
// when it cannot be created or written completely.
[[nodiscard]] bool WriteWholeFile(const std::filesystem::path& file, std::string_view contents);

// Replaces `file` with `contents` through a temporary file beside it,
// written, flushed to the disk and renamed over `file`, so that a full disk
// or a kill leaves the earlier file whole. False, the temporary removed,
// when a step fails.
[[nodiscard]] bool ReplaceFileWhole(const std::filesystem::path& file, std::string_view contents);

// Creates or replaces the file called `utf8_name` in `dir` (the name in the
// encoding setting) with `contents`, written as they stand. Throws RunError
// naming the file when it cannot be created or written completely.
// A file replaced as ReplaceFileWhole replaces it, its contents appended a
// part at a time: they go to the temporary beside it, which Commit() flushes
// to the disk and renames over the file. A replacement not committed (or
// whose writes failed) removes its temporary and leaves the earlier file.
class FileReplacement {
 public:
  explicit FileReplacement(const std::filesystem::path& file);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // False once a write has failed (and for every append after it).
  bool Append(std::string_view contents);
  [[nodiscard]] bool Commit();

 private:
  std::filesystem::path file_;
  std::string temporary_;
  int fd_ = -1;
  bool ok_ = false;
};

void WriteTextFile(const std::filesystem::path& dir, std::string_view utf8_name,
                   std::string_view contents);

}  // namespace sysid

#endif  // SYSID_KIT_TEXT_FILE_H_
