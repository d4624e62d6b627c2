/*
 * Gives tests their scratch directories, whole-file input and output, text helpers and temporary
 * environment settings. The directory and the environment variable are tied to object lifetimes:
 * the constructor makes the change and the destructor undoes it, so nested objects unwind in
 * reverse order.
 */
#include "testing/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "text.h"

namespace sysid::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "sysid-test-XXXXXX").string();
  // mkdtemp overwrites the X's in place, so it needs a writable buffer, and the pattern holds the
  // real name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create " + pattern);
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload reports failure without a filesystem exception, which must not leave a
  // destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path& file, std::string_view contents) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string ShellQuoted(const std::filesystem::path& path) {
  std::string quoted = "'";
  // A single quote cannot be escaped inside single quotes, so the quoting is closed, an escaped
  // quote added and the quoting reopened: a'b becomes 'a'\''b'.
  for (char ch : path.string()) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return quoted + "'";
}

void WriteOrRemove(const std::filesystem::path& file, std::string_view contents) {
  if (contents.empty()) {
    std::filesystem::remove(file);
  } else {
    WriteFile(file, contents);
  }
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // "a\n\nb" gives "a", "" and "b"; "a\n" gives just "a", and an empty text gives no lines.
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string SignalText(const std::vector<double>& values) {
  std::string text;
  // Seventeen significant digits are enough for a finite double to read back as the same value.
  for (double v : values) text += StrFormat("%.17g\n", v);
  return text;
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  if (const char* old = std::getenv(name)) {
    // The flag tells a variable that was set but empty from one that was absent. The old text is
    // copied before setenv can invalidate the pointer.
    had_value_ = true;
    old_value_ = old;
  }
  if (value == nullptr) {
    unsetenv(name);
  } else {
    setenv(name, value, 1);
  }
}

ScopedEnv::~ScopedEnv() {
  if (had_value_) {
    setenv(name_.c_str(), old_value_.c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

}  // namespace sysid::testing
