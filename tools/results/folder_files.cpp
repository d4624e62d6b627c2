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

[[noreturn]] void Refuse(const std::string& shown, const std::string& why) {
  throw ResultFileError(shown + ": " + why + ", not read");
}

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

}  // namespace

std::optional<fs::path> CheckedFile(const fs::path& dir, const fs::path& relative,
                                    const std::string& shown_name) {
  const std::string shown = shown_name.empty() ? (dir / relative).string() : shown_name;
  if (relative.empty() || relative.is_absolute() ||
      std::any_of(relative.begin(), relative.end(), [](const fs::path& part) { return part == ".."; })) {
    Refuse(shown, "outside its folder");
  }
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(dir / relative, ec))) return std::nullopt;
  const fs::path folder = fs::canonical(dir, ec);
  if (ec) return std::nullopt;
  // Links are followed as long as they lead to a place inside the folder.
  const fs::path target = fs::canonical(dir / relative, ec);
  if (ec) Refuse(shown, "a symbolic link to nothing");
  if (!Inside(target, folder)) Refuse(shown, "outside its folder");
  const fs::file_status status = fs::status(target, ec);
  if (!fs::is_regular_file(status)) Refuse(shown, "not a regular file (" + KindOf(status.type()) + ")");
  if (fs::file_size(target, ec) > kMaxReadBytes) Refuse(shown, TooLarge());
  return target;
}

std::optional<std::string> ReadFolderFile(const fs::path& dir, const fs::path& relative,
                                          const std::string& shown_name) {
  const auto path = CheckedFile(dir, relative, shown_name);
  if (!path) return std::nullopt;
  const std::string shown = shown_name.empty() ? (dir / relative).string() : shown_name;
  // Without blocking and without following a link: what was checked is what
  // is read, even when the file was swapped since.
  const Descriptor fd(::open(path->c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) throw ResultFileError(shown + ": cannot be opened");
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) Refuse(shown, "not a regular file");
  std::string bytes;
  char buffer[1 << 16];
  while (true) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0) throw ResultFileError(shown + ": cannot be read");
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
    if (bytes.size() > kMaxReadBytes) Refuse(shown, TooLarge());
  }
  return bytes;
}

std::optional<fs::path> SubFolder(const fs::path& root, const fs::path& name) {
  const fs::path dir = root / name;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(dir, ec))) return std::nullopt;
  const fs::path folder = fs::canonical(root, ec);
  const fs::path target = fs::canonical(dir, ec);
  if (ec || !Inside(target, folder)) Refuse(dir.string(), "outside the demonstration folder");
  if (!fs::is_directory(target, ec)) Refuse(dir.string(), "not a folder");
  return dir;
}

std::vector<FolderEntry> ListFolder(const fs::path& dir) {
  std::vector<FolderEntry> entries;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    std::error_code entry_ec;
    if (entry.is_directory(entry_ec)) continue;
    FolderEntry file;
    file.name = entry.path().filename();
    try {
      if (const auto path = CheckedFile(dir, file.name)) file.bytes = fs::file_size(*path, entry_ec);
    } catch (const ResultFileError& e) {
      file.refused = e.what();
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
    return files;
  }
  if (!dir) return files;
  for (const FolderEntry& entry : ListFolder(*dir)) {
    const std::string name = entry.name.string();
    if (entry.refused.empty() && name.rfind(prefix, 0) == 0 && entry.name.extension() == extension) {
      files.push_back((sub / name).string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace sysid::results
