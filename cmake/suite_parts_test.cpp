// The manifest scripts/suite-parts.txt, as the header suite_parts.h holds it
// and as the scripts read it (scripts/suite-parts.sh), against each other and
// against the tree: the parts' demo.sh, the programs' targets, sysid-lab's
// experiments.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "suite_parts.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using sysid::parts::DemoFile;
using sysid::parts::Experiment;
using sysid::parts::Program;
using sysid::testing::ShellQuoted;

// A status of -1 stands for a pipe that could not be opened or a shell ended by a signal. The text
// is standard output alone, so a caller that needs the error messages too puts 2>&1 into its
// command.
struct Ran {
  int status;
  std::string out;
};

// Runs `command` with /bin/sh; what it prints on standard output and its exit status.
Ran RunCommand(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {-1, ""};
  std::string out;
  char buffer[4096];
  // Reads until fread returns 0, and so drains the pipe before pclose waits: a command that prints
  // more than the 4096 bytes of the buffer is neither cut short nor left blocked on a full pipe.
  // Appending by count keeps a partly filled last block exact.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// Defined before kReader, which is built from it: constants of one file are initialized in the
// order they stand in.
const fs::path kSource = SUITE_PARTS_SOURCE_DIR;
const std::string kReader = (kSource / "scripts" / "suite-parts.sh").string();

// A count that is not given is written as a dash, so a file with 3 lines and no other counts ends
// in "3 - -".
std::string Count(std::optional<int> count) { return count ? std::to_string(*count) : "-"; }

// The manifest as the header holds it, in the manifest's own form, each text
// on one line.
std::string HeaderManifest() {
  // The order of the fields, and the single space or line end after each, must stay that of the
  // printf formats in kShellManifest, because the two texts are compared whole. A field added to
  // one needs the same place in the other.
  std::string text;
  for (const Program& p : sysid::parts::Programs()) {
    text += "program " + std::string(p.name) + "\nfolder " + std::string(p.folder) +
            "\nexecutable " + std::string(p.executable) + "\ndialog " + (p.dialog ? "1" : "0") +
            "\nmethod " + std::string(p.method) + "\nestimates " + std::string(p.estimates) +
            "\nexplanation " + std::string(p.explanation) + "\n";
    // Results come before inputs, as in the shell loop "for key in result input".
    for (const auto& [key, files] : {std::pair{"result", p.results}, std::pair{"input", p.inputs}}) {
      for (const DemoFile& f : files) {
        text += std::string(key) + " " + std::string(f.name) + " " + Count(f.lines) + " " +
                Count(f.fields) + " " + Count(f.values) + "\n";
      }
    }
  }
  for (const Experiment& e : sysid::parts::Experiments()) {
    text += "experiment " + std::string(e.name) + "\nsummary " + std::string(e.summary) +
            "\nquestion " + std::string(e.question) + "\nwrites";
    // The space goes before each name, so files a.csv and b.csv give "writes a.csv b.csv" with no
    // space at the line's end.
    for (std::string_view file : e.writes) text += " " + std::string(file);
    text += "\n";
  }
  return text;
}

// The same from the scripts' arrays.
constexpr const char* kShellManifest = R"(source "$1" || exit 1
for name in "${suite_programs[@]}"; do
  printf 'program %s\nfolder %s\nexecutable %s\ndialog %s\nmethod %s\nestimates %s\nexplanation %s\n' \
    "$name" "${suite_program_folder[$name]}" "${suite_program_executable[$name]}" \
    "${suite_program_dialog[$name]}" "${suite_program_method[$name]}" \
    "${suite_program_estimates[$name]}" "${suite_program_explanation[$name]}"
  for key in result input; do
    declare -n files=suite_program_${key}s
    while IFS= read -r file; do
      if [[ -n $file ]]; then printf '%s %s\n' "$key" "$file"; fi
    done <<<"${files[$name]:-}"
    unset -n files
  done
done
for name in "${suite_experiments[@]}"; do
  printf 'experiment %s\nsummary %s\nquestion %s\nwrites %s\n' "$name" \
    "${suite_experiment_summary[$name]}" "${suite_experiment_question[$name]}" \
    "${suite_experiment_writes[$name]}"
done
)";

TEST(SuiteParts, TheScriptsReadTheManifestAsTheHeaderHoldsIt) {
  // The word after the script becomes bash's $0 and the reader's path its $1, which the script
  // sources. Both texts are quoted because /bin/sh parses the command before bash sees it.
  const Ran shell = RunCommand("bash -c " + ShellQuoted(kShellManifest) + " suite-parts " + ShellQuoted(kReader));
  ASSERT_EQ(shell.status, 0) << shell.out;
  // One exact comparison covers names, texts and counts, and also the order of the parts, which
  // both sides take from their own lists.
  EXPECT_EQ(shell.out, HeaderManifest());
}

TEST(SuiteParts, EveryPartHasItsDemoAndEveryProgramItsTarget) {
  // "<executable> <1 if the build has its target, else 0> <its file's name>"
  std::map<std::string, std::pair<bool, std::string>> targets;
  std::istringstream lines(sysid::testing::ReadFile(SUITE_PARTS_TARGETS));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string executable, exists, file;
    words >> executable >> exists >> file;
    // A second line for the same executable would replace the first and leave the map smaller than
    // the list of programs.
    targets[executable] = {exists == "1", file};
  }
  // Equal sizes alone do not prove equal names; the lookup with at() below does, as it throws for
  // an executable that has no line.
  ASSERT_EQ(targets.size(), sysid::parts::Programs().size());
  const bool gui = SUITE_PARTS_GUI;
  for (const Program& program : sysid::parts::Programs()) {
    SCOPED_TRACE(std::string(program.name));
    EXPECT_TRUE(fs::is_regular_file(kSource / program.folder / "demo.sh"));
    const auto& [exists, file] = targets.at(std::string(program.executable));
    // A dialog program is built with SYSID_GUI only; every other one always.
    EXPECT_EQ(exists, !program.dialog || gui);
    // Without a target there is no built file whose name could be compared, as for a dialog
    // program in a build without the GUI.
    if (exists) {
      EXPECT_EQ(file, program.executable) << "run-demo finds a program by its file's name";
    }
  }
}

TEST(SuiteParts, SysidLabRunsEveryExperimentAndListsNoOther) {
  const std::string lab = ShellQuoted(SUITE_PARTS_LAB);
  for (const Experiment& experiment : sysid::parts::Experiments()) {
    const std::string name(experiment.name);
    SCOPED_TRACE(name);
    const Ran help = RunCommand(lab + " " + ShellQuoted(name) + " --help");
    EXPECT_EQ(help.status, 0) << help.out;
    // Only the first line of the help is compared. If the output has no line end, find gives npos
    // and substr takes the whole text.
    EXPECT_EQ(help.out.substr(0, help.out.find('\n')),
              "sysid-lab " + name + ": " + std::string(experiment.summary));
  }
  // sysid-lab's list: "  NAME  SUMMARY" a line after "Experiments:".
  const Ran usage = RunCommand(lab + " --help");
  ASSERT_EQ(usage.status, 0) << usage.out;
  std::map<std::string, std::string> listed;
  // 13 is the length of "Experiments:\n", so reading starts at the first entry; the loop then ends
  // at the first empty line or at the end of the text.
  std::istringstream lines(usage.out.substr(usage.out.find("Experiments:\n") + 13));
  for (std::string line; std::getline(lines, line) && !line.empty();) {
    std::istringstream words(line);
    std::string name, summary;
    // The name ends at the first space, and std::ws drops the padding after it, so that getline
    // takes the summary with its inner spaces but without leading ones.
    words >> name >> std::ws;
    std::getline(words, summary);
    listed[name] = summary;
  }
  // Comparing two maps finds an experiment missing on either side as well as a differing summary,
  // but not a different order of the list.
  std::map<std::string, std::string> manifest;
  for (const Experiment& e : sysid::parts::Experiments()) manifest[std::string(e.name)] = e.summary;
  EXPECT_EQ(listed, manifest);
}

// Both readers of the manifest refuse the same bad lines with the same words.
TEST(SuiteParts, ABadManifestStopsBothReadersAtItsLine) {
  const struct {
    const char* manifest;
    const char* error;
  } cases[] = {
      {"folder programs/A\n", "manifest.txt:1: \"folder\" before the first program or experiment"},
      {"program\n", "manifest.txt:1: program without a name"},
      {"program A\nfolder programs/A\n  more\n", "manifest.txt:3: a continued line follows no text"},
      {"program A\ndialog yes\n", "manifest.txt:2: dialog takes no value"},
      {"program A\nresult a.txt 1 2\n", "manifest.txt:2: result \"a.txt 1 2\" is not FILE LINES FIELDS VALUES"},
      {"program A\ninput a.txt 1 x -\n", "manifest.txt:2: input \"a.txt 1 x -\" is not FILE LINES FIELDS VALUES"},
      {"program A\n# a comment\n\nprogram A\n", "manifest.txt:4: a second program A"},
      {"experiment e\nfolder programs/e\n", "manifest.txt:2: \"folder\" is not a field of experiment e"},
      {"program A\nfolder programs/A\nexecutable a\nmethod m\nestimates e\n",
       "manifest.txt: program A has no explanation"},
      {"experiment e\nsummary s\nquestion q\n", "manifest.txt: experiment e has no writes"},
  };
  // Messages compared with each run of spaces and line ends as one space:
  // CMake breaks and indents them.
  const auto words = [](const std::string& text) {
    std::istringstream in(text);
    std::string out;
    // The separator goes in front of every word but the first, so "a\n   b" becomes "a b", and an
    // expected message with single spaces is found wherever its lines were broken.
    for (std::string word; in >> word;) out += (out.empty() ? "" : " ") + word;
    return out;
  };
  // One folder serves all the cases; each overwrites manifest.txt before the two readers run.
  const sysid::testing::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.manifest);
    sysid::testing::WriteFile(dir / "manifest.txt", c.manifest);
    // Changing into the folder lets both readers be given the bare name manifest.txt, with which
    // the expected messages begin.
    const std::string in_dir = "cd " + ShellQuoted(dir.path().string()) + " && ";
    // The single quotes keep /bin/sh from expanding $1, which belongs to bash. Here the reader is
    // sourced first and its function then called on the bad manifest.
    const Ran shell = RunCommand(in_dir + "bash -c 'source \"$1\" && suite_parts_read manifest.txt' suite-parts " +
                          ShellQuoted(kReader) + " 2>&1");
    EXPECT_NE(shell.status, 0);
    EXPECT_NE(words(shell.out).find(c.error), std::string::npos) << shell.out;
    // The -D definitions stand before -P because cmake passes on to the script only those given
    // ahead of it.
    const Ran cmake = RunCommand(in_dir + ShellQuoted(SUITE_PARTS_CMAKE) +
                          " -DSUITE_PARTS_MANIFEST=manifest.txt -DSUITE_PARTS_HEADER=suite_parts.h -P " +
                          ShellQuoted((kSource / "cmake" / "SuiteParts.cmake").string()) + " 2>&1");
    EXPECT_NE(cmake.status, 0);
    EXPECT_NE(words(cmake.out).find(c.error), std::string::npos) << cmake.out;
  }
}

TEST(SuiteParts, FindsAPartByItsName) {
  // Checked while compiling: FindProgram must work in a constant expression, and a null result
  // would stop the build, since it cannot be dereferenced there.
  static_assert(sysid::parts::FindProgram("Lumisk")->dialog);
  EXPECT_EQ(sysid::parts::FindProgram("Korvane")->folder, "gui/Korvane");
  EXPECT_EQ(sysid::parts::FindProgram("korvane"), nullptr);  // the executable, not the name
  EXPECT_EQ(sysid::parts::FindExperiment("order")->writes.front(), "order_runs.csv");
  EXPECT_EQ(sysid::parts::FindExperiment("Dumarel"), nullptr);
}

}  // namespace
