// File: lab_common.h
//
// What every experiment of sysid-lab shares: its flags, the runs spread over
// the cores, the progress line, and the CSV and settings files it writes.
//
// A run is one simulated record with its own noise seed (first seed + run
// index) and everything estimated on it; runs are independent, so they go
// to OpenMP threads in any order and each writes only its own result slot:
// the results do not depend on the number of threads.

#ifndef SYSID_TOOLS_LAB_LAB_COMMON_H_
#define SYSID_TOOLS_LAB_LAB_COMMON_H_

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace sysid::lab {

// A flag with a value that is out of its range, not a number, or unknown.
struct LabError {
  std::string message;
};

// One flag of an experiment: its name (without "--"), its default as typed
// and a line of help.
struct FlagDefinition {
  std::string name;
  std::string fallback;
  std::string help;
};

// The flags of one command line, each checked when it is read.
class Flags {
 public:
  // Reads "--name value" pairs; a name that `definitions` does not hold, or one
  // without its value, is a LabError.
  Flags(const std::vector<FlagDefinition>& definitions, const std::vector<std::string>& args);

  int Int(const std::string& name, long long low, long long high) const;
  std::uint64_t Seed(const std::string& name) const;
  // A number in [low, high]; with open_low the low end itself is refused.
  double Double(const std::string& name, double low, double high, bool open_low = false) const;
  std::vector<double> DoubleList(const std::string& name, double low, double high,
                                 bool open_low = false) const;
  std::vector<int> IntList(const std::string& name, long long low, long long high) const;
  const std::string& Text(const std::string& name) const { return values_.at(name); }

  // The command line that repeats the run exactly: every flag with its value.
  std::string Repeat(const std::string& experiment) const;

 private:
  std::vector<FlagDefinition> definitions_;
  std::map<std::string, std::string> values_;
};

// The shared flags (--runs, --seed, --threads, --out), then the
// experiment's own.
std::vector<FlagDefinition> ExperimentFlags(const std::string& runs_default,
                                            const std::vector<FlagDefinition>& own);

// The number of runs of "--runs": 1 to 10^8.
int RunCount(const Flags& flags);

// The number of threads of "--threads": 0 means all cores.
int ThreadCount(const Flags& flags);

// A progress line on a terminal: "label: done/total runs", redrawn at most
// ten times a second, and only once the work has taken more than a second.
class Progress {
 public:
  Progress(std::ostream* terminal, std::string label, int total);
  ~Progress();
  void Tick();  // one run done; safe from any thread

 private:
  void Draw(int done);
  std::ostream* terminal_;
  std::string label_;
  int total_;
  std::atomic<int> done_{0};
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_draw_;
  std::mutex mutex_;
  bool drawn_ = false;
};

// All runs of an experiment, run_all(&progress), with a progress line
// "label: done/total runs" on `terminal` (when not null).
template <typename RunAll>
auto RunWithProgress(std::ostream* terminal, const char* label, int runs, RunAll run_all) {
  Progress progress(terminal, label, runs);
  return run_all(&progress);
}

// Calls run(r) for r = 0 .. runs - 1 on `threads` threads (OpenMP, dynamic
// schedule) and ticks `progress` (which may be null) after each.
void ParallelRuns(int runs, int threads, Progress* progress, const std::function<void(int)>& run);

// A CSV file: a header line and rows of cells. Numbers are written in the
// shortest form that reads back as the same double, so that the file holds
// every value exactly and a setting reads as it was typed.
class CsvTable {
 public:
  explicit CsvTable(const std::vector<std::string>& header);
  CsvTable& Row();
  CsvTable& Cell(const std::string& text);
  CsvTable& Cell(double value);
  CsvTable& Cell(long long value);
  CsvTable& Cell(int value) { return Cell(static_cast<long long>(value)); }
  CsvTable& Cell(std::uint64_t value);
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  bool row_open_ = false;
  bool first_cell_ = true;
};

// Creates `dir` if needed and writes `text` to dir/name; a file that cannot
// be written is a LabError naming it.
void WriteLabFile(const std::filesystem::path& dir, const std::string& name,
                  const std::string& text);

// Writes EXPERIMENT_settings.txt: the command line that repeats the run and
// the seeds of its runs.
void WriteSettingsFile(const std::filesystem::path& folder, const std::string& experiment,
                       const Flags& flags, std::uint64_t seed, int runs);

// The folder of "--out" (default: the working directory `cwd`).
std::filesystem::path OutputFolder(const Flags& flags, const std::filesystem::path& cwd);

// The input of every experiment: the M-sequence of register length 10, its
// period repeated to `length` values.
std::vector<double> LabInput(int length);

}  // namespace sysid::lab

#endif  // SYSID_TOOLS_LAB_LAB_COMMON_H_
