/*
 * Builds CSV text in one growing string, where a flag tells whether the next cell needs a comma
 * before it.
 */
#include "csv_table.h"

#include <array>
#include <charconv>
#include <cmath>

namespace sysid::lab {

CsvTable::CsvTable(const std::vector<std::string>& header) {
  for (const std::string& name : header) Cell(name);
}

CsvTable& CsvTable::Row() {
  // The break precedes the row, so rows built alone can be appended straight after a header.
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
  // Gives every NaN one spelling, whatever its sign or payload.
  if (std::isnan(value)) return Cell(std::string("nan"));
  // The shortest text that reads back as the same double: 0.99, not
  // 0.98999999999999999.
  std::array<char, 32> text;  // the longest double is 24 characters
  const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
  return Cell(std::string(text.data(), end));
}

CsvTable& CsvTable::Cell(long long value) { return Cell(std::to_string(value)); }
CsvTable& CsvTable::Cell(std::uint64_t value) { return Cell(std::to_string(value)); }

}  // namespace sysid::lab
