// File: csv_table.h
//
// The lab's CSV files: a header line and rows of cells.

#ifndef SYSID_TOOLS_LAB_CSV_TABLE_H_
#define SYSID_TOOLS_LAB_CSV_TABLE_H_

#include <cstdint>
#include <string>
#include <vector>

namespace sysid::lab {

// Numbers are written in the shortest form that reads back as the same
// double, so that the file holds every value exactly and a setting reads as
// it was typed.
class CsvTable {
 public:
  explicit CsvTable(const std::vector<std::string>& header);
  // Rows alone, each starting a new line: a part of a table whose header
  // was written before.
  CsvTable() = default;
  CsvTable& Row();
  CsvTable& Cell(const std::string& text);
  CsvTable& Cell(double value);
  CsvTable& Cell(long long value);
  CsvTable& Cell(int value) { return Cell(static_cast<long long>(value)); }
  CsvTable& Cell(std::uint64_t value);
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  bool first_cell_ = true;
};

}  // namespace sysid::lab

#endif  // SYSID_TOOLS_LAB_CSV_TABLE_H_
