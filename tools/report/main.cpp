// sysid-report: the demonstration's report.
//
//   sysid-report FOLDER           writes FOLDER/report.html; status 1 when a
//                                 program's part failed (the page says why)
//   sysid-report --line FOLDER NAME
//                                 prints the console line of one program:
//                                 "ok  |error| 0.0359  0.012 s" or
//                                 "failed: reason"; status 1 when it failed

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "report.h"
#include "report_html.h"

namespace {

constexpr const char* kUsage =
    "Usage: sysid-report FOLDER\n"
    "  or:  sysid-report --line FOLDER NAME\n";

constexpr const char* kHelp =
    "Writes the report of a demonstration, FOLDER/report.html: a page that any browser\n"
    "opens from the disk, with a table of the twelve programs (method, what was\n"
    "estimated, the largest error against the true values, run time) and a section\n"
    "per program (the command that ran with the answers typed into it, what it\n"
    "printed, its estimates beside the true values, its figures, its files), and the\n"
    "experiments of FOLDER/lab/ where there is one. FOLDER is what the demonstration\n"
    "(sysid-demo, scripts/demo) wrote.\n"
    "\n"
    "Options:\n"
    "  --line FOLDER NAME  prints the console line of program NAME (Dumarel,\n"
    "                      Brevane, ...) alone\n"
    "  -h, --help          shows this help\n"
    "\n"
    "Exit status: 0 when every program ran and the page is written; 1 when a\n"
    "program failed (the page says why) or the page cannot be written; 2 for a bad\n"
    "command line.\n";

// The encoding of the demonstration in FOLDER, as its part record says.
sysid::Encoding EncodingOf(const std::filesystem::path& folder) {
  return sysid::report::CollectDemo(folder).encoding;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
      std::cout << kUsage << '\n' << kHelp;
      return 0;
    }
    if (args.size() == 3 && args[0] == "--line") {
      const std::filesystem::path folder = args[1];
      const auto& names = sysid::report::ProgramNames();
      if (std::find(names.begin(), names.end(), args[2]) == names.end()) {
        std::cerr << "sysid-report: no program called \"" << args[2] << "\"\n";
        return 2;
      }
      const auto program = sysid::report::CollectProgram(folder, args[2], EncodingOf(folder));
      std::cout << sysid::report::SummaryLine(program) << '\n';
      return program.ok() ? 0 : 1;
    }
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
      std::cerr << kUsage;
      return 2;
    }
    const std::filesystem::path folder = std::filesystem::absolute(args[0]);
    if (!std::filesystem::is_directory(folder)) {
      std::cerr << "sysid-report: " << folder.string() << " is not a folder\n";
      return 2;
    }
    const sysid::report::DemoReport report = sysid::report::CollectDemo(folder);
    const std::filesystem::path page = folder / "report.html";
    if (!sysid::report::WriteReportPage(report, page)) {
      std::cerr << "sysid-report: cannot write " << page.string() << '\n';
      return 1;
    }
    return report.ok() ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "sysid-report: " << e.what() << '\n';
    return 1;
  }
}
