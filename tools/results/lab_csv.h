// File: lab_csv.h
//
// The CSV files of sysid-lab (FOLDER/lab/EXPERIMENT_summary.csv, _runs.csv):
// RFC 4180, a header line of column names, then one row per line.

#ifndef SYSID_TOOLS_RESULTS_LAB_CSV_H_
#define SYSID_TOOLS_RESULTS_LAB_CSV_H_

#include <filesystem>
#include <string>
#include <vector>

namespace sysid::results {

// The rows of a CSV text (RFC 4180: fields separated by commas, a field in
// double quotes may hold commas, line ends and "" for a quote). A CR before
// a line end is dropped, as is a last empty line; a blank line is no row. A
// quote left open is a ResultFileError, named with the line where the field
// began.
[[nodiscard]] std::vector<std::vector<std::string>> ParseCsv(const std::string& text);

// A CSV table: its header and rows, each row as long as the header.
class CsvTable {
 public:
  // The table of `text`; `name` is how messages name the file. A
  // ResultFileError "<name>: <what>" when it is empty, holds its header only,
  // or a row has another number of fields than the header.
  CsvTable(const std::string& text, std::string name);

  [[nodiscard]] const std::vector<std::string>& header() const { return header_; }
  [[nodiscard]] const std::vector<std::vector<std::string>>& cells() const { return cells_; }
  [[nodiscard]] std::size_t rows() const { return cells_.size(); }
  // The text of row `row` in column `column`; an error naming the file when
  // there is no such column.
  [[nodiscard]] const std::string& Text(std::size_t row, const std::string& column) const;
  // The same as a number; an error when the cell is not one ("inf" and "nan"
  // are numbers).
  [[nodiscard]] double Number(std::size_t row, const std::string& column) const;

 private:
  std::string name_;
  std::vector<std::string> header_;
  std::vector<std::vector<std::string>> cells_;
};

// The table of the file `name` in `dir`, named by its path (an error when
// missing).
[[nodiscard]] CsvTable ReadCsvTable(const std::filesystem::path& dir, const std::string& name);

}  // namespace sysid::results

#endif  // SYSID_TOOLS_RESULTS_LAB_CSV_H_
