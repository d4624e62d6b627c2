/*
 * Writes a byte string either straight into its target, which is emptied first, or into a
 * temporary that takes the target's name only after every step has succeeded. FileReplacement
 * carries the second way in two fields: while fd_ is open the object owns the temporary, and ok_
 * turns false at the first failed write and never recovers. Commit() gives up both, so it can
 * succeed at most once.
 */
#include "text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "run_error.h"
#include "text.h"

namespace sysid {

bool WriteWholeFile(const std::filesystem::path& file, std::string_view contents) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  // Closing flushes the buffered bytes, so a full disk may show only here.
  out.close();
  return static_cast<bool>(out);
}

bool ReplaceFileWhole(const std::filesystem::path& file, std::string_view contents) {
  FileReplacement replacement(file);
  return replacement.Append(contents) && replacement.Commit();
}

FileReplacement::FileReplacement(const std::filesystem::path& file) : file_(file) {
  // Beside the target, so that the rename stays within one file system.
  std::string name = file.string() + ".XXXXXX";
  std::vector<char> temporary(name.begin(), name.end());
  temporary.push_back('\0');
  fd_ = mkstemp(temporary.data());
  ok_ = fd_ >= 0;
  temporary_ = temporary.data();
}

FileReplacement::~FileReplacement() {
  if (fd_ >= 0) {
    close(fd_);
    unlink(temporary_.c_str());
  }
}

bool FileReplacement::Append(std::string_view contents) {
  for (std::size_t written = 0; ok_ && written < contents.size();) {
    const ssize_t n = write(fd_, contents.data() + written, contents.size() - written);
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes counts as a failure, or the loop could spin.
    ok_ = n > 0;
    if (ok_) written += static_cast<std::size_t>(n);
  }
  return ok_;
}

bool FileReplacement::Commit() {
  if (fd_ < 0) return false;
  // mkstemp creates the file for its owner alone; a result file is as
  // readable as any other the program writes.
  const mode_t mask = umask(0);
  // The mask can be read only by setting it; 022 gives mode 0644.
  umask(mask);
  bool ok = ok_ && fchmod(fd_, 0666 & ~mask) == 0;
  ok = ok && fsync(fd_) == 0;
  // close stands first so that it runs even after a failed step.
  ok = close(fd_) == 0 && ok;
  fd_ = -1;
  ok = ok && std::rename(temporary_.c_str(), file_.c_str()) == 0;
  if (!ok) unlink(temporary_.c_str());
  ok_ = false;
  return ok;
}

void WriteTextFile(const std::filesystem::path& dir, std::string_view utf8_name,
                   std::string_view contents) {
  std::ofstream out(OutputPath(dir, utf8_name), std::ios::binary | std::ios::trunc);
  if (!out) throw RunError(std::string(utf8_name) + ": cannot create the file");
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  out.close();
  if (!out) throw RunError(std::string(utf8_name) + ": could not be written completely");
}

}  // namespace sysid
