/*
 * Wraps a program's method in shared command-line handling and error reporting. ConsoleMain
 * settles the arguments first, then hands the working directory to its run callback.
 * RunConsoleMethod can be the body of that callback: it checks the encoding setting, runs the
 * method and turns RunError and EncodingError into exit status 1, while other exceptions pass
 * through to the caller.
 */
#include "console.h"

#include <iostream>
#include <string>

#include "signal_file.h"
#include "text.h"

namespace sysid {
namespace {

void ReportFailure(std::ostream& err, const std::string& utf8_message) {
  std::string line;
  try {
    line = ToOutputText(utf8_message);
  } catch (const EncodingError&) {
    line = utf8_message;  // the setting itself is what is wrong
  }
  err << line << '\n' << std::flush;
}

}  // namespace

int RunConsoleMethod(const ConsoleMethod& method, const std::filesystem::path& dir,
                     std::ostream& out, std::ostream& err) {
  try {
    (void)EncodingFromEnvironment();  // an unknown setting fails before any output
    method(dir, out);
    out << std::flush;
    return 0;
  } catch (const RunError& e) {
    // Text printed before the failure is pushed out first, so it precedes the error line when both
    // streams share a terminal.
    out << std::flush;
    ReportFailure(err, e.what());
  } catch (const EncodingError& e) {
    out << std::flush;
    ReportFailure(err, e.what());
  }
  return 1;
}

int ConsoleMain(int argc, char** argv, std::string_view help, const ConsoleRun& run) {
  return ConsoleMain(argc, argv, help, run, std::cout, std::cerr);
}

int ConsoleMain(int argc, char** argv, std::string_view help, const ConsoleRun& run,
                std::ostream& out, std::ostream& err) {
  const std::string program = std::filesystem::path(argc > 0 ? argv[0] : "program").filename();
  if (argc > 1) {
    const std::string_view arg = argv[1];
    if (arg == "--help" || arg == "-h") {
      std::string text(help);
      try {
        // A refused setting throws before the assignment, so the UTF-8 help is printed unchanged
        // and the status stays 0.
        text = ToOutputText(text);
      } catch (const EncodingError&) {
      }
      out << text;
      return 0;
    }
    err << program << ": takes no arguments (see " << program << " --help)\n";
    return 2;
  }
  std::error_code ec;
  const std::filesystem::path dir = std::filesystem::current_path(ec);
  if (ec) {
    err << program << ": cannot read the working directory: " << ec.message() << '\n';
    return 1;
  }
  return run(dir, out, err);
}

}  // namespace sysid
