// File: temp_dir.h
//
// Small helpers for the suite's tests and benchmarks: a fresh temporary
// directory per test, and whole-file reading and writing.

#ifndef SYSID_KIT_TESTING_TEMP_DIR_H_
#define SYSID_KIT_TESTING_TEMP_DIR_H_

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sysid::testing {

// A directory created empty under the system's temporary directory and
// removed with everything in it when the object is destroyed.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// The whole file as bytes; "" when it cannot be read.
std::string ReadFile(const std::filesystem::path& file);
// Creates or replaces the file with `contents`.
void WriteFile(const std::filesystem::path& file, std::string_view contents);
// Creates or replaces the file with `contents`, or removes it when `contents`
// is empty: the bad-input tables' way of saying "this input is missing".
void WriteOrRemove(const std::filesystem::path& file, std::string_view contents);
// The lines of `text` split at "\n"; a last line without "\n" counts too.
std::vector<std::string> SplitLines(std::string_view text);
// `values` written as a signal file, one "%.17g" number a line.
std::string SignalText(const std::vector<double>& values);
// `path` quoted for the shell: in single quotes, each of its own as '\''.
std::string ShellQuoted(const std::filesystem::path& path);

// Sets an environment variable for the lifetime of the object and restores
// the previous value (or its absence) afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);  // value nullptr unsets it
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  bool had_value_ = false;
  std::string old_value_;
};

}  // namespace sysid::testing

#endif  // SYSID_KIT_TESTING_TEMP_DIR_H_
