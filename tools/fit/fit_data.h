// File: fit_data.h
//
// The records sysid-fit identifies from: a table of samples, one a line, its
// columns separated by white space, commas or semicolons, with or without a
// header line of column names (lines starting with '#' are comments); or the
// suite's two signal files, the input and the output, numbers separated by
// white space (the longer read only as far as the shorter goes).
//
// A record is read as a stream of (u, y) samples and can be read again from
// its start, so that a long record is never held whole. Every fault is one
// RunError, "FILE:LINE:COLUMN: what is wrong" (LINE and COLUMN from 1, the
// column a character position on the line).

#ifndef SYSID_TOOLS_FIT_FIT_DATA_H_
#define SYSID_TOOLS_FIT_FIT_DATA_H_

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sysid::fit {

// Where the samples come from.
struct DataSource {
  // A table (`table` set) with the columns `input` and `output`, each a name
  // of the header or a number from 1; or two signal files.
  std::filesystem::path table;
  std::string input = "1", output = "2";
  std::filesystem::path input_file, output_file;

  [[nodiscard]] bool IsTable() const { return !table.empty(); }
  // The file named in messages about the record as a whole.
  [[nodiscard]] std::string Name() const;
};

// What a complete reading found.
struct RecordShape {
  std::int64_t samples = 0;
  std::string input_name, output_name;  // the columns' names ("u", "column 1", "m.txt")
  int last_line = 0;                    // of the last sample (of the output file)
  double input_min = 0.0, input_max = 0.0;
  std::string note;  // signal files of different lengths: what is used
};

// Reads one sample after another.
class SampleReader {
 public:
  virtual ~SampleReader() = default;
  // The next (u, y); false at the end of the record.
  virtual bool Next(double& u, double& y) = 0;
  // Where the last sample stood: "FILE:LINE".
  [[nodiscard]] virtual std::string Where() const = 0;
  [[nodiscard]] virtual int Line() const = 0;
  [[nodiscard]] virtual std::string InputName() const = 0;
  [[nodiscard]] virtual std::string OutputName() const = 0;
  // Said of the record once it has ended, or "".
  [[nodiscard]] virtual std::string Note() const { return ""; }
};

// Opens the record; a file that cannot be opened, a header without the named
// column, or a column number beyond the line is a RunError.
[[nodiscard]] std::unique_ptr<SampleReader> OpenRecord(const DataSource& source);

// Reads the whole record once, every value checked: its length and its input's range.
[[nodiscard]] RecordShape CheckRecord(const DataSource& source);

// Reads the samples first .. first + count - 1 into u and y (appended).
void ReadSamples(const DataSource& source, std::int64_t first, std::int64_t count,
                 std::vector<double>& u, std::vector<double>& y);

// A number as the tables and signal files write it ("-1.5", "2e-3", "+4"):
// false when the token is not one, or not finite.
[[nodiscard]] bool ParseNumber(const std::string& token, double* value);

}  // namespace sysid::fit

#endif  // SYSID_TOOLS_FIT_FIT_DATA_H_
