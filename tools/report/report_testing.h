// File: report_testing.h
//
// What the report's tests share: a whole demonstration run into a temporary
// folder by scripts/run-demo, and the page read back.

#ifndef SYSID_TOOLS_REPORT_REPORT_TESTING_H_
#define SYSID_TOOLS_REPORT_REPORT_TESTING_H_

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace sysid::report::testing {

using sysid::testing::ShellQuoted;

// `command` run by the shell; its exit status (-1 when it did not end normally).
inline int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The status the page gives program `name` after a good demonstration: a
// build without the dialog programs skips Korvane and Lumisk.
inline std::string ExpectedStatus(const std::string& name) {
  return !SYSID_REPORT_DIALOGS && (name == "Korvane" || name == "Lumisk") ? "skipped" : "ok";
}

// scripts/run-demo with the build `build` into `folder`, in `encoding`; its
// exit status. The console goes to `folder`.console.
inline int RunDemo(const std::filesystem::path& build, const std::filesystem::path& folder,
                   const char* encoding) {
  return Shell(std::string("SYSID_ENCODING=") + encoding + " " + ShellQuoted(SYSID_SOURCE_DIR "/scripts/run-demo") +
               " " + ShellQuoted(build) + " " + ShellQuoted(folder) + " >" + ShellQuoted(folder.string() + ".console") +
               " 2>&1");
}

}  // namespace sysid::report::testing

#endif  // SYSID_TOOLS_REPORT_REPORT_TESTING_H_
