/*
 * Turns a lab command line into checked values, spreads numbered runs over OpenMP threads and
 * writes the results as text files. Flags keeps values as typed; a getter parses and range-checks
 * one when it is read, so a bad value surfaces as LabError there, not at construction.
 * ParallelRuns ticks a Progress from its worker threads, where an atomic count and a mutex guard
 * the shared state. CsvTable gathers its text in memory for WriteLabFile to put on disk.
 */
#include "lab_common.h"

#include <omp.h>

#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <ostream>
#include <system_error>

#include "signal_generators.h"
#include "text.h"

namespace sysid::lab {
namespace {

// from_chars skips no spaces and takes no plus sign, and the end-pointer test refuses trailing
// text such as "5x".
bool ParseLongLong(const std::string& text, long long* value) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), *value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

bool ParseDouble(const std::string& text, double* value) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), *value);
  // from_chars reads "nan" and "inf" too. A NaN would slip through the callers' range tests, since
  // each comparison with it is false.
  return result.ec == std::errc() && result.ptr == text.data() + text.size() &&
         std::isfinite(*value);
}

// Empty items are kept: "0.9,,0.8" gives three, and the parsers then refuse the middle one. Empty
// text gives one empty item.
std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> items;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    items.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return items;
}

std::string RangeText(double low, double high, bool open_low) {
  return (open_low ? "(" : "[") + StrFormat("%g, %g]", low, high);
}

}  // namespace

Flags::Flags(const std::vector<FlagDefinition>& definitions, const std::vector<std::string>& args)
    : definitions_(definitions) {
  // Defaults go in first, so values_ holds exactly the known names and doubles as the test for
  // unknown flags.
  for (const FlagDefinition& definition : definitions) {
    values_[definition.name] = definition.fallback;
  }
  for (std::size_t i = 0; i < args.size(); i += 2) {
    const std::string& flag = args[i];
    const std::string name = flag.starts_with("--") ? flag.substr(2) : "";
    if (!values_.contains(name)) throw LabError{"unknown flag \"" + flag + "\""};
    if (i + 1 >= args.size()) throw LabError{flag + " needs a value"};
    values_[name] = args[i + 1];
  }
}

// Parses as long long so that numbers too large for int still meet the range test. The final cast
// keeps the value only if low and high fit in int. An undefined name makes Text throw
// std::out_of_range, not LabError.
int Flags::Int(const std::string& name, long long low, long long high) const {
  long long value = 0;
  if (!ParseLongLong(Text(name), &value) || value < low || value > high) {
    throw LabError{"--" + name + " must be a whole number from " + std::to_string(low) + " to " +
                   std::to_string(high) + ", not \"" + Text(name) + "\""};
  }
  return static_cast<int>(value);
}

// Parsed as unsigned 64-bit because the upper half of the range does not fit in long long;
// from_chars then refuses a minus sign.
std::uint64_t Flags::Seed(const std::string& name) const {
  const std::string& text = Text(name);
  std::uint64_t value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
    throw LabError{"--" + name + " must be a whole number from 0 to 18446744073709551615, not \"" +
                   text + "\""};
  }
  return value;
}

double Flags::Double(const std::string& name, double low, double high, bool open_low) const {
  double value = 0;
  if (!ParseDouble(Text(name), &value) || value > high || value < low ||
      (open_low && value == low)) {
    throw LabError{"--" + name + " must be a number in " + RangeText(low, high, open_low) +
                   ", not \"" + Text(name) + "\""};
  }
  return value;
}

std::vector<double> Flags::DoubleList(const std::string& name, double low, double high,
                                      bool open_low) const {
  std::vector<double> values;
  for (const std::string& item : SplitCommas(Text(name))) {
    double value = 0;
    if (!ParseDouble(item, &value) || value > high || value < low || (open_low && value == low)) {
      throw LabError{"--" + name + " takes numbers in " + RangeText(low, high, open_low) +
                     " separated by commas, not \"" + Text(name) + "\""};
    }
    values.push_back(value);
  }
  return values;
}

std::vector<int> Flags::IntList(const std::string& name, long long low, long long high) const {
  std::vector<int> values;
  for (const std::string& item : SplitCommas(Text(name))) {
    long long value = 0;
    if (!ParseLongLong(item, &value) || value < low || value > high) {
      throw LabError{"--" + name + " takes whole numbers from " + std::to_string(low) + " to " +
                     std::to_string(high) + " separated by commas, not \"" + Text(name) + "\""};
    }
    values.push_back(static_cast<int>(value));
  }
  return values;
}

// Walks definitions_ rather than values_, so flags come in definition order, not the map's
// alphabetical order, and defaults are written out too.
std::string Flags::Repeat(const std::string& experiment) const {
  std::string line = "sysid-lab " + experiment;
  for (const FlagDefinition& definition : definitions_) {
    // Neither changes a result.
    if (definition.name == "out" || definition.name == "threads") continue;
    line += " --" + definition.name + " " + values_.at(definition.name);
  }
  return line;
}

std::vector<FlagDefinition> ExperimentFlags(const std::string& runs_default,
                                            const std::vector<FlagDefinition>& own) {
  std::vector<FlagDefinition> flags = {
      {"runs", runs_default, "number of runs, each with its own noise record"},
      {"seed", "1", "noise seed of run 0; run r uses seed + r (seed 0 is the suite's own noise)"},
      {"threads", "0", "threads to spread the runs over; 0: all cores"},
      {"out", ".", "folder for the CSV and settings files"},
  };
  flags.insert(flags.end(), own.begin(), own.end());
  return flags;
}

int RunCount(const Flags& flags) { return flags.Int("runs", 1, 100000000); }

void WriteSettingsFile(const std::filesystem::path& folder, const std::string& experiment,
                       const Flags& flags, std::uint64_t seed, int runs) {
  WriteLabFile(folder, experiment + "_settings.txt",
               flags.Repeat(experiment) + "\nseeds " + std::to_string(seed) + " .. " +
                   std::to_string(seed + static_cast<std::uint64_t>(runs) - 1) + "\n");
}

int ThreadCount(const Flags& flags) {
  const int threads = flags.Int("threads", 0, 4096);
  return threads == 0 ? omp_get_max_threads() : threads;
}

// last_draw_ can copy start_ because start_ is declared first. A terminal that is not null must
// outlive this object.
Progress::Progress(std::ostream* terminal, std::string label, int total)
    : terminal_(terminal),
      label_(std::move(label)),
      total_(total),
      start_(std::chrono::steady_clock::now()),
      last_draw_(start_) {}

// Ticks may have skipped the last counts, so a line once drawn is redrawn with the final one and
// ended. drawn_ is read without the lock, so the workers must be done by then.
Progress::~Progress() {
  if (drawn_) {
    Draw(done_.load());
    *terminal_ << '\n' << std::flush;
  }
}

// Each call counts, but few draw. The lock is only tried, so a worker never waits for another's
// terminal output, and last_draw_ is read only while it is held. A run ending 50 ms after the last
// draw is counted but not shown yet.
void Progress::Tick() {
  const int done = ++done_;
  if (terminal_ == nullptr) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - start_ < std::chrono::seconds(1)) return;
  std::unique_lock lock(mutex_, std::try_to_lock);
  if (!lock.owns_lock() || now - last_draw_ < std::chrono::milliseconds(100)) return;
  last_draw_ = now;
  drawn_ = true;
  Draw(done);
}

void Progress::Draw(int done) {
  *terminal_ << '\r' << label_ << ": " << done << '/' << total_ << " runs" << std::flush;
}

// Idle threads take the next 8 indices: 20 runs make blocks 0-7, 8-15 and 16-19. run is called
// from several threads at once and must catch its own exceptions, because none may leave an OpenMP
// parallel region.
void ParallelRuns(int runs, int threads, Progress* progress, const std::function<void(int)>& run) {
#pragma omp parallel for num_threads(threads) schedule(dynamic, 8)
  for (int r = 0; r < runs; ++r) {
    run(r);
    if (progress != nullptr) progress->Tick();
  }
}

CsvTable::CsvTable(const std::vector<std::string>& header) {
  for (const std::string& name : header) Cell(name);
}

// The newline goes before a row, so Row() must precede the row's first cell, and the finished text
// lacks a final newline, which WriteLabFile adds.
CsvTable& CsvTable::Row() {
  text_ += '\n';
  first_cell_ = true;
  return *this;
}

CsvTable& CsvTable::Cell(const std::string& text) {
  if (!first_cell_) text_ += ',';
  first_cell_ = false;
  text_ += text;
  return *this;
}

CsvTable& CsvTable::Cell(double value) {
  if (std::isnan(value)) return Cell(std::string("nan"));
  // The shortest text that reads back as the same double: 0.99, not
  // 0.98999999999999999.
  std::array<char, 32> text;  // the longest double is 24 characters
  const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
  return Cell(std::string(text.data(), end));
}

CsvTable& CsvTable::Cell(long long value) { return Cell(std::to_string(value)); }
CsvTable& CsvTable::Cell(std::uint64_t value) { return Cell(std::to_string(value)); }

void WriteLabFile(const std::filesystem::path& dir, const std::string& name,
                  const std::string& text) {
  // The error code is not tested: if the folder is missing, the open fails and the throw below
  // reports it.
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
  if (out) {
    out << text;
    if (!text.empty() && text.back() != '\n') out << '\n';
    // Closing flushes the buffer, so a write that fails only then, as on a full disk, still shows
    // in the test below.
    out.close();
  }
  if (!out) throw LabError{"cannot write " + (dir / name).string()};
}

std::filesystem::path OutputFolder(const Flags& flags, const std::filesystem::path& cwd) {
  const std::filesystem::path out = flags.Text("out");
  return out.is_absolute() ? out : cwd / out;
}

std::vector<double> LabInput(int length) {
  const std::vector<int> period = MSequenceValues(10);
  std::vector<double> u(length);
  for (int k = 0; k < length; ++k) u[k] = period[k % period.size()];
  return u;
}

}  // namespace sysid::lab
