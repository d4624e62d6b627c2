/*
 * Splits CSV text into rows of fields and serves the cells by row number and column name.
 * ReadCsvTable hands a file's text and path to the CsvTable constructor, which runs ParseCsv and
 * then checks the shape. Text and Number rely on that check: in a finished table, a column's
 * position in the header is a valid index into each row.
 */
#include "lab_csv.h"

#include <algorithm>
#include <charconv>

#include "result_files.h"

namespace sysid::results {

// One pass with a single state, inside or outside quotes. The line x,"1,""2" gives two fields, x
// and 1,"2: the quoted comma does not split, and the doubled quote becomes one.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false, field_started = false;
  std::size_t line = 1, quote_line = 0;
  const auto end_row = [&] {
    row.push_back(std::move(field));
    field.clear();
    rows.push_back(std::move(row));
    row.clear();
    field_started = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (quoted) {
      if (ch == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (ch == '"') {
        quoted = false;
      } else {
        // Line ends inside quotes count too, so that a later unclosed quote is reported at its
        // true line.
        if (ch == '\n') ++line;
        field += ch;
      }
      continue;
    }
    if (ch == '"' && field.empty()) {
      quoted = true;
      field_started = true;
      quote_line = line;
    } else if (ch == ',') {
      row.push_back(std::move(field));
      field.clear();
      field_started = true;
    } else if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      // dropped: the line end follows
    } else if (ch == '\n') {
      ++line;
      // A line holding just "" still makes a row of one empty field, because the opening quote set
      // field_started.
      if (field_started || !row.empty()) end_row();  // a blank line holds no row
    } else {
      field += ch;
      field_started = true;
    }
  }
  if (quoted) {
    throw ResultFileError("a quoted field from line " + std::to_string(quote_line) +
                          " is not closed");
  }
  if (field_started || !row.empty()) end_row();
  return rows;
}

CsvTable::CsvTable(const std::string& text, std::string name) : name_(std::move(name)) {
  std::vector<std::vector<std::string>> table;
  try {
    table = ParseCsv(text);
  } catch (const ResultFileError& e) {
    throw ResultFileError(name_ + ": " + e.what());
  }
  if (table.empty()) throw ResultFileError(name_ + ": it is empty");
  header_ = std::move(table.front());
  cells_.assign(std::make_move_iterator(table.begin() + 1), std::make_move_iterator(table.end()));
  if (cells_.empty()) throw ResultFileError(name_ + ": it holds its header line only");
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    // The row number in the message counts data rows from 1, not lines of the file.
    if (cells_[i].size() != header_.size()) {
      throw ResultFileError(name_ + ": row " + std::to_string(i + 1) + " holds " +
                            std::to_string(cells_[i].size()) + " fields, the header " +
                            std::to_string(header_.size()));
    }
  }
}

CsvTable ReadCsvTable(const std::filesystem::path& dir, const std::string& name) {
  return CsvTable(ReadResultText(dir, name), (dir / name).string());
}

// With duplicate column names the first one wins. A row past the end throws std::out_of_range from
// at(), not a ResultFileError.
const std::string& CsvTable::Text(std::size_t row, const std::string& column) const {
  const auto it = std::find(header_.begin(), header_.end(), column);
  if (it == header_.end()) throw ResultFileError(name_ + ": no column \"" + column + "\"");
  return cells_.at(row)[static_cast<std::size_t>(it - header_.begin())];
}

double CsvTable::Number(std::size_t row, const std::string& column) const {
  const std::string& text = Text(row, column);
  double value = 0.0;
  // from_chars ignores the locale and skips no blanks. The end pointer must reach the end of the
  // cell, so "1.5x", " 1.5" and an empty cell are refused.
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
    throw ResultFileError(name_ + ": \"" + text + "\" in column \"" + column +
                          "\" is not a number");
  }
  return value;
}

}  // namespace sysid::results
