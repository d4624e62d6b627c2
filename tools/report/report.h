// File: report.h
//
// The demonstration's report: what each program of the suite estimated,
// beside the true values its own library defines, read from the result files
// that the demonstration left in its folder.
//
// The demonstration (scripts/run-demo) runs each program in FOLDER/<Name>/ and
// keeps two small records that this reader relies on, so that it never reads
// the human console log:
//
//   FOLDER/demo-parts.tsv         one line per program's part:
//                                 name, exit status ("skipped" for a part
//                                 the build does not hold), seconds,
//                                 encoding, why it was skipped
//   FOLDER/<Name>/demo-run.tsv    one line per run of the program:
//                                 command, exit status, seconds, console
//                                 file, typed-input file (or empty); see
//                                 tools/results/run_record.h
//
// (tab-separated, each with a header line). The console files hold what the
// program printed, in the encoding of the run; so do the result files and
// their names. Everything here is UTF-8.
//
// Every file and folder is taken through tools/results/folder_files.h: one
// that leads out of the folder, is not a regular file or is over its bound is
// not read, and the part it belongs to fails with the one line that names it.

#ifndef SYSID_TOOLS_REPORT_REPORT_H_
#define SYSID_TOOLS_REPORT_REPORT_H_

#include <filesystem>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "judgements.h"
#include "text.h"

namespace sysid::report {

// One estimated value beside its true value.
struct Comparison {
  std::string name;      // "a1", "numerator e[0]"
  double truth = 0.0;
  std::string estimate;  // as the result file writes it
  double estimate_value = 0.0;
  double error = 0.0;    // |estimate - truth|
};

// The estimates of one run or one variant of a program.
struct EstimateTable {
  std::string caption;
  std::string truth_heading = "true value";
  std::string estimate_heading = "estimate";
  std::string error_heading = "|error|";
  std::vector<Comparison> rows;
  std::string note;  // selected orders, a criterion: one sentence or empty

  [[nodiscard]] double LargestError() const;
};

// One run of a program, from its run record.
struct Run {
  std::string command;       // exactly as it ran in the program's folder
  int status = 0;
  double seconds = 0.0;
  std::string console_file;  // relative to the program's folder
  std::string input_file;    // the file of the typed answers, or empty
  std::string console;       // what it printed, decoded to UTF-8
  std::string answers;       // what was typed (the input file), decoded to UTF-8
  bool files_read = true;    // false: a file the record names is missing or refused (not linked)
};

// A file in a program's folder: its name on disk (in the run's encoding) and
// the same name for people (UTF-8).
struct FolderFile {
  std::string disk_name;
  std::string name;
  bool result = false;  // written by the program (else an input or a record)
  std::uintmax_t bytes = 0;
};

struct ProgramReport {
  std::string name;         // "Dumarel"
  std::string method;       // a few words
  std::string estimated;    // what was estimated, a few words
  std::string explanation;  // two or three sentences
  bool round_trip = false;  // the error is a round-trip check, not a truth
  std::vector<Run> runs;
  std::vector<EstimateTable> tables;
  std::vector<FolderFile> files;
  std::vector<std::string> figures;  // relative to the demonstration folder
  std::string failure;               // why the program's part failed; empty when ok
  std::string skipped;               // why the build holds no such program; empty when it ran
  results::ProgramJudgement judgement;  // its identified models judged (judgements.h)

  // A part that the build does not hold is skipped, not failed.
  [[nodiscard]] bool ok() const { return failure.empty(); }
  [[nodiscard]] std::optional<double> LargestError() const;  // none when nothing was read
  [[nodiscard]] double Seconds() const;                       // all runs together
  [[nodiscard]] std::string Anchor() const;                   // "dumarel"
};

// One experiment of the laboratory tool sysid-lab, from what it wrote into
// FOLDER/lab/: EXPERIMENT_runs.csv (one line per run), EXPERIMENT_summary.csv
// (the statistics over the runs), EXPERIMENT_settings.txt (the command line
// that repeats it, then the seeds), and its figures
// FOLDER/lab/figures/EXPERIMENT*.png.
struct LabExperiment {
  std::string name;        // "tracking": also the files' prefix
  std::string question;    // what the experiment asks, a sentence
  std::vector<std::string> notes;  // how to read its figures, a paragraph each
  std::vector<std::string> header;             // the summary's column names
  std::vector<std::vector<std::string>> rows;  // its cells, as the file writes them
  std::vector<std::string> settings;           // the lines of the settings file
  std::vector<std::string> files;    // its CSV and settings files there are, relative to FOLDER
  std::vector<std::string> figures;  // relative to FOLDER
  std::string failure;               // why it is incomplete; empty when ok
  bool ran = false;                  // false: none of its files is there

  [[nodiscard]] bool ok() const { return failure.empty(); }
  [[nodiscard]] std::string Anchor() const;  // "lab-tracking"
};

// The experiments of sysid-lab, in the order scripts/run-lab runs them.
[[nodiscard]] const std::vector<std::string>& LabExperimentNames();

// What `folder`/lab/ holds of every experiment; none when there is no lab/.
// An experiment that wrote some of its files but not all, or a summary that
// is not a CSV table, sets `failure`; one that wrote none did not run.
[[nodiscard]] std::optional<std::vector<LabExperiment>> CollectLab(
    const std::filesystem::path& folder);

struct DemoReport {
  std::filesystem::path folder;
  Encoding encoding = Encoding::kGbk;
  std::vector<ProgramReport> programs;
  std::optional<std::vector<LabExperiment>> lab;  // when FOLDER/lab/ exists

  [[nodiscard]] bool ok() const;
};

// The names of the twelve programs, in the order of the demonstration.
[[nodiscard]] const std::vector<std::string>& ProgramNames();

// Reads one program's records and result files from `folder`/`name`. A
// missing record or result file, a failed run or a file that does not hold
// what the program writes sets `failure`; the rest is read as far as it goes.
[[nodiscard]] ProgramReport CollectProgram(const std::filesystem::path& folder,
                                           const std::string& name, Encoding encoding);

// All twelve, in the encoding that demo-parts.tsv names (GBK when it is missing).
[[nodiscard]] DemoReport CollectDemo(const std::filesystem::path& folder);

// "ok  |error| 0.0359  0.012 s", "failed: reason" or "skipped: reason": the
// console line of one program.
[[nodiscard]] std::string SummaryLine(const ProgramReport& program);

// A number as the report shows it: six significant digits.
[[nodiscard]] std::string ShowNumber(double value);

}  // namespace sysid::report

#endif  // SYSID_TOOLS_REPORT_REPORT_H_
