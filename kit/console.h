// File: console.h
//
// What every console program of the suite does around its method: the help
// text, refusing arguments, and turning a RunError into one line on standard
// error with exit status 1.

#ifndef SYSID_KIT_CONSOLE_H_
#define SYSID_KIT_CONSOLE_H_

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string_view>

namespace sysid {

// A program's method: runs in `dir`, writes its console text to `out`.
using ConsoleMethod = std::function<void(const std::filesystem::path& dir, std::ostream& out)>;

// Runs `method` and returns the exit status: 0 when it returns, 1 when it
// throws a RunError or an EncodingError, whose message then goes to `err` as
// one line in the encoding setting.
int RunConsoleMethod(const ConsoleMethod& method, const std::filesystem::path& dir,
                     std::ostream& out, std::ostream& err);

// A program's run as main() calls it: in `dir`, console text on `out`,
// failures on `err`; returns the exit status.
using ConsoleRun =
    std::function<int(const std::filesystem::path& dir, std::ostream& out, std::ostream& err)>;

// main() of a program that takes no arguments: "--help" or "-h" prints
// `help` (UTF-8, shown in the encoding setting) and exits 0; any other
// argument is refused with exit status 2; otherwise `run` runs in the current
// directory on standard output and standard error.
int ConsoleMain(int argc, char** argv, std::string_view help, const ConsoleRun& run);

// The same on the streams `out` and `err` in place of standard output and
// standard error.
int ConsoleMain(int argc, char** argv, std::string_view help, const ConsoleRun& run,
                std::ostream& out, std::ostream& err);

}  // namespace sysid

#endif  // SYSID_KIT_CONSOLE_H_
