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
  out.close();
  return static_cast<bool>(out);
}

bool ReplaceFileWhole(const std::filesystem::path& file, std::string_view contents) {
  std::string name = file.string() + ".XXXXXX";
  std::vector<char> temporary(name.begin(), name.end());
  temporary.push_back('\0');
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  bool ok = true;
  for (std::size_t written = 0; ok && written < contents.size();) {
    const ssize_t n = write(fd, contents.data() + written, contents.size() - written);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) written += static_cast<std::size_t>(n);
  }
  // mkstemp creates the file for its owner alone; a result file is as
  // readable as any other the program writes.
  const mode_t mask = umask(0);
  umask(mask);
  ok = ok && fchmod(fd, 0666 & ~mask) == 0;
  ok = ok && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && std::rename(temporary.data(), file.c_str()) == 0;
  if (!ok) unlink(temporary.data());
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
