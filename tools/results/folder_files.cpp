/*
 * Checks, reads and lists files below a given folder, and gives a one-line reason for what it
 * turns away. CheckedTarget holds the rules and throws Refused with the bare reason; CheckedFile
 * turns that into a ResultFileError naming the file, while ListFolder stores it in the entry.
 * ReadFolderFile takes the resolved path from CheckedFile and tests type and size again on the
 * open descriptor. SubFolder applies the same containment test to a folder, and MatchingFiles
 * builds on it and on ListFolder.
 */
#include "folder_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "result_files.h"

namespace sysid::results {
namespace {

namespace fs = std::filesystem;

// Whether the canonical `path` is `folder` or lies below it.
bool Inside(const fs::path& path, const fs::path& folder) {
  // Whole components are compared, not characters, so /a/demo2 does not count as lying in /a/demo.
  // Both paths must be canonical: a link or ".." left in either would make the answer wrong.
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (p == path.end() || *p != *f) return false;
  }
  return true;
}

std::string KindOf(fs::file_type type) {
  switch (type) {
    case fs::file_type::fifo: return "a FIFO";
    case fs::file_type::block:
    case fs::file_type::character: return "a device";
    case fs::file_type::socket: return "a socket";
    case fs::file_type::directory: return "a folder";
    default: return "of an unknown kind";
  }
}

// Thrown with the reason alone, which the public functions put into the
// one line that names the file.
struct Refused {
  std::string why;
};

// Refused has no std::exception base, so callers of CheckedTarget have to catch it by its own
// type.
[[noreturn]] void Refuse(const std::string& why) { throw Refused{why}; }

std::string TooLarge() { return std::string("larger than ") + kMaxReadBytesText; }

// The file descriptor, closed on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  [[nodiscard]] int get() const { return fd_; }

 private:
  int fd_;
};

// CheckedFile, the reason of a refusal thrown as Refused.
std::optional<fs::path> CheckedTarget(const fs::path& dir, const fs::path& relative,
                                      std::uintmax_t max_bytes = kMaxReadBytes) {
  // Judged on the names alone, before the disk is touched. An absolute path would replace `dir`
  // when joined to it; a/../b is refused although it stays inside, while a name such as a..b
  // passes.
  if (relative.empty() || relative.is_absolute() ||
      std::any_of(relative.begin(), relative.end(), [](const fs::path& part) { return part == ".."; })) {
    Refuse("outside its folder");
  }
  std::error_code ec;
  // The link itself is examined, not its target, so a link to nothing counts as present and is
  // refused below instead of being reported as missing.
  if (!fs::exists(fs::symlink_status(dir / relative, ec))) return std::nullopt;
  const fs::path folder = fs::canonical(dir, ec);
  if (ec) return std::nullopt;
  // Links are followed as long as they lead to a place inside the folder.
  const fs::path target = fs::canonical(dir / relative, ec);
  if (ec) Refuse("a symbolic link to nothing");
  if (!Inside(target, folder)) Refuse("outside its folder");
  const fs::file_status status = fs::status(target, ec);
  if (!fs::is_regular_file(status)) Refuse("not a regular file (" + KindOf(status.type()) + ")");
  if (fs::file_size(target, ec) > max_bytes) Refuse(TooLarge());
  return target;
}

std::string ShownName(const fs::path& dir, const fs::path& relative, const std::string& shown) {
  return shown.empty() ? (dir / relative).string() : shown;
}

}  // namespace

std::string Refusal(const std::string& shown, const std::string& why) {
  return shown + ": " + why + ", not read";
}

std::optional<fs::path> CheckedFile(const fs::path& dir, const fs::path& relative,
                                    const std::string& shown, std::uintmax_t max_bytes) {
  try {
    return CheckedTarget(dir, relative, max_bytes);
  } catch (const Refused& r) {
    throw ResultFileError(Refusal(ShownName(dir, relative, shown), r.why));
  }
}

std::optional<std::string> ReadFolderFile(const fs::path& dir, const fs::path& relative,
                                          const std::string& shown_name) {
  const auto path = CheckedFile(dir, relative, shown_name);
  if (!path) return std::nullopt;
  const std::string shown = ShownName(dir, relative, shown_name);
  // Without blocking and without following a link: what was checked is what
  // is read, even when the file was swapped since.
  const Descriptor fd(::open(path->c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) throw ResultFileError(shown + ": cannot be opened");
  struct stat info {};
  // fstat describes the file that was opened, whatever its name leads to by now. A FIFO swapped in
  // opens at once thanks to O_NONBLOCK and is turned away here.
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    throw ResultFileError(Refusal(shown, "not a regular file"));
  }
  std::string bytes;
  std::vector<char> buffer(std::size_t{1} << 16);
  while (true) {
    const ssize_t got = ::read(fd.get(), buffer.data(), buffer.size());
    if (got < 0) throw ResultFileError(shown + ": cannot be read");
    if (got == 0) break;
    // The size is tested after each append, so a growing file passes the bound by at most one
    // buffer, 65536 bytes, before reading stops.
    bytes.append(buffer.data(), static_cast<std::size_t>(got));
    // A file that grew past the bound since it was checked.
    if (bytes.size() > kMaxReadBytes) throw ResultFileError(Refusal(shown, TooLarge()));
  }
  return bytes;
}

std::optional<fs::path> SubFolder(const fs::path& root, const fs::path& name) {
  const fs::path dir = root / name;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(dir, ec))) return std::nullopt;
  const fs::path folder = fs::canonical(root, ec);
  const fs::path target = fs::canonical(dir, ec);
  if (ec || !Inside(target, folder)) {
    throw ResultFileError(Refusal(dir.string(), "outside the demonstration folder"));
  }
  if (!fs::is_directory(target, ec)) throw ResultFileError(Refusal(dir.string(), "not a folder"));
  return dir;
}

std::vector<FolderEntry> ListFolder(const fs::path& dir) {
  std::vector<FolderEntry> entries;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    std::error_code entry_ec;
    // is_directory follows links, so a link to a folder is left out as well.
    if (entry.is_directory(entry_ec)) continue;
    FolderEntry file;
    file.name = entry.path().filename();
    try {
      // A file that vanished since it was listed gives no path and keeps a size of 0.
      if (const auto path = CheckedTarget(dir, file.name)) file.bytes = fs::file_size(*path, entry_ec);
    } catch (const Refused& r) {
      file.refused = r.why;
    }
    entries.push_back(std::move(file));
  }
  return entries;
}

std::vector<std::string> MatchingFiles(const fs::path& root, const fs::path& sub,
                                       const std::string& prefix, const std::string& extension) {
  std::vector<std::string> files;
  std::optional<fs::path> dir;
  try {
    dir = SubFolder(root, sub);
  } catch (const ResultFileError&) {
    // A refused folder is treated like a missing one here; callers that need the reason must call
    // SubFolder themselves.
    return files;
  }
  if (!dir) return files;
  for (const FolderEntry& entry : ListFolder(*dir)) {
    const std::string name = entry.name.string();
    // rfind from position 0 tests the start of the name only. The extension is the part from the
    // last dot, dot included, so `extension` has to be ".png" and not "png".
    if (entry.refused.empty() && name.rfind(prefix, 0) == 0 && entry.name.extension() == extension) {
      files.push_back((sub / name).string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace sysid::results
