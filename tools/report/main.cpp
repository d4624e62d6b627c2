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

#include "command_line.h"
#include "report.h"
#include "report_html.h"

namespace {

// Gives RunCommandLine and its help text one grammar, built on the first call and then kept for
// the whole run. Report indexes both values of the option "line", so that option has to go on
// taking two.
const sysid::Grammar& ReportGrammar() {
  static const sysid::Grammar grammar{
      "sysid-report",
      "",
      "",
      {{"",
        "",
        {"FOLDER", "--line FOLDER NAME"},
        "Writes the report of a demonstration, FOLDER/report.html: a page that any browser\n"
        "opens from the disk, with a table of the twelve programs (method, what was\n"
        "estimated, the largest error against the true values, run time) and a section\n"
        "per program (the command that ran with the answers typed into it, what it\n"
        "printed, its estimates beside the true values, its figures, its files), and the\n"
        "experiments of FOLDER/lab/ where there is one. FOLDER is what the demonstration\n"
        "(sysid-demo, scripts/demo) wrote.\n",
        {"FOLDER"},
        {{"line", "FOLDER NAME", "",
          "prints the console line of program NAME (Dumarel,\nBrevane, ...) alone",
          sysid::Text(), 2}},
        "Exit status: 0 when every program ran and the page is written; 1 when a\n"
        "program failed (the page says why), FOLDER is not a folder, NAME is no\n"
        "program of the suite, or the page cannot be written; 2 for a bad command line.\n",
        true}},
      "",
      true};
  return grammar;
}

// The encoding of the demonstration in FOLDER, as its part record says.
sysid::Encoding EncodingOf(const std::filesystem::path& folder) {
  // The encoding is settled while CollectDemo reads demo-parts.tsv, so this goes through the same
  // reading as the full report and the two modes cannot disagree on it.
  return sysid::report::CollectDemo(folder).encoding;
}

// FOLDER as a folder that exists.
std::filesystem::path Folder(const std::string& name) {
  // Made absolute first, so that the message below shows the full path that was tried and not just
  // the relative name that was typed.
  const std::filesystem::path folder = std::filesystem::absolute(name);
  if (!std::filesystem::is_directory(folder)) {
    throw sysid::CommandLineValueError(folder.string() + " is not a folder");
  }
  return folder;
}

int Report(const sysid::CommandLine& line) {
  // With --line, FOLDER and NAME both arrive as values of the option, so anything positional is
  // one argument too many.
  if (line.Has("line")) {
    if (!line.positionals().empty()) {
      throw sysid::CommandLineUsageError("unexpected argument " +
                                         sysid::QuotedValue(line.positionals().front()));
    }
    const std::vector<std::string> values = line.Values("line");
    const std::filesystem::path folder = values[0];
    const auto& names = sysid::report::ProgramNames();
    // NAME is checked here, before any file is read, because CollectProgram answers an unknown
    // name with std::invalid_argument, which would not list the choices.
    if (std::find(names.begin(), names.end(), values[1]) == names.end()) {
      throw sysid::CommandLineValueError(
          "--line NAME must be " + sysid::CheckText(sysid::Choice(names)) + ", not " +
          sysid::QuotedValue(values[1]));
    }
    const auto program = sysid::report::CollectProgram(folder, values[1], EncodingOf(folder));
    std::cout << sysid::report::SummaryLine(program) << '\n';
    return program.ok() ? 0 : 1;
  }
  if (line.positionals().empty()) throw sysid::CommandLineUsageError("no FOLDER given");
  const std::filesystem::path folder = Folder(line.positionals().front());
  const sysid::report::DemoReport report = sysid::report::CollectDemo(folder);
  // The page goes into the demonstration folder itself, which is what the figure names in the
  // report are relative to.
  const std::filesystem::path page = folder / "report.html";
  // The page is written even when programs failed, since it is the page that explains the
  // failures. A page that cannot be written gives status 1 whatever the programs did.
  if (!sysid::report::WriteReportPage(report, page)) {
    std::cerr << "sysid-report: cannot write " << page.string() << '\n';
    return 1;
  }
  // A skipped program counts as ok here, but a failed laboratory experiment does not:
  // DemoReport::ok looks at both lists.
  return report.ok() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    // The argument list starts after argv[0], the program's own name. An exception that leaves
    // RunCommandLine becomes one line on the error stream and status 1.
    return sysid::RunCommandLine(ReportGrammar(), {argv + 1, argv + argc}, std::cout, std::cerr,
                                 Report);
  } catch (const std::exception& e) {
    std::cerr << "sysid-report: " << e.what() << '\n';
    return 1;
  }
}
