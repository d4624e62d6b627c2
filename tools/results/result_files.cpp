/*
 * Finds a program's result file under whichever encoding its name was written in, and reads it as
 * text, as a list of numbers or as a table. ResultPath picks the path, the readers pass it on
 * relative to the folder, and DisplayName supplies the readable name for messages. ReadNumberTable
 * holds the table rules, and ReadTable is the same with the texts dropped.
 */
#include "result_files.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "folder_files.h"
#include "signal_file.h"
#include "text.h"

namespace sysid::results {
namespace {

// Whether anything (a file, a link, a FIFO) stands at `path`.
bool Present(const std::filesystem::path& path) {
  // symlink_status does not follow links, so a dangling link counts as present. An error other
  // than "not found" yields an unknown status, which counts as absent.
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

}  // namespace

std::vector<double> Values(const std::vector<Number>& numbers) {
  std::vector<double> values;
  values.reserve(numbers.size());
  for (const Number& n : numbers) values.push_back(n.value);
  return values;
}

std::string DisplayName(const std::filesystem::path& dir, std::string_view utf8_name) {
  // Going through u8string makes the path class read the bytes as UTF-8 on every platform, not in
  // the local code page.
  return (dir / std::filesystem::path(std::u8string(utf8_name.begin(), utf8_name.end()))).string();
}

// The name from OutputPath comes first, then the GBK and UTF-8 spellings. If nothing is found,
// that first name is returned, so callers get a path in any case and report the missing file
// themselves.
std::filesystem::path ResultPath(const std::filesystem::path& dir, std::string_view utf8_name) {
  const std::filesystem::path own = OutputPath(dir, utf8_name);
  if (Present(own)) return own;
  for (const Encoding other : {Encoding::kGbk, Encoding::kUtf8}) {
    try {
      const std::filesystem::path candidate = dir / EncodeText(utf8_name, other);
      if (Present(candidate)) return candidate;
    } catch (const EncodingError&) {
      // A name without a GBK form has only its UTF-8 one.
    }
  }
  return own;
}

std::string ReadResultText(const std::filesystem::path& dir, std::string_view utf8_name) {
  const std::filesystem::path relative = ResultPath(dir, utf8_name).lexically_relative(dir);
  auto text = ReadFolderFile(dir, relative, DisplayName(dir, utf8_name));
  if (!text) throw ResultFileError(DisplayName(dir, utf8_name) + ": missing");
  return std::move(*text);
}

std::vector<double> ReadNumbers(const std::filesystem::path& dir, std::string_view utf8_name,
                                std::size_t count) {
  const std::filesystem::path relative = ResultPath(dir, utf8_name).lexically_relative(dir);
  const auto file = CheckedFile(dir, relative, DisplayName(dir, utf8_name));
  // When CheckedFile gives no file, the contents stay at their defaults, and the opened test below
  // is what reports it.
  const SignalFileContents contents =
      file ? ReadSignalFile(*file, count) : SignalFileContents{};
  if (!contents.opened) throw ResultFileError(DisplayName(dir, utf8_name) + ": missing");
  const std::string problem = DescribeShortfall(DisplayName(dir, utf8_name), contents, count,
                                                NumberKind::kReal);
  if (!problem.empty()) throw ResultFileError(problem);
  return contents.values;
}

// Words that are not numbers are dropped silently, so "a1 = 0.5" yields just 0.5. Callers that
// need a fixed count must check it, as ExactlyNumbers does.
std::vector<Number> NumbersOf(std::string_view text) {
  std::vector<Number> numbers;
  std::istringstream in{std::string(text)};
  std::string word;
  while (in >> word) {
    double value = 0.0;
    if (ParseSignalNumber(word, NumberKind::kReal, &value)) numbers.push_back({word, value});
  }
  return numbers;
}

std::vector<std::vector<Number>> ReadNumberTable(const std::filesystem::path& dir,
                                                 std::string_view utf8_name, std::size_t columns,
                                                 std::size_t min_rows, std::size_t max_rows,
                                                 std::size_t skip_lines, std::size_t skip_tokens) {
  const std::string text = ReadResultText(dir, utf8_name);
  const std::string name = DisplayName(dir, utf8_name);
  std::vector<std::vector<Number>> rows;
  std::istringstream lines(text);
  std::string line;
  // Counts skipped and blank lines as well, so the numbers in messages match the file as an editor
  // shows it.
  for (std::size_t number = 1; std::getline(lines, line); ++number) {
    if (number <= skip_lines) continue;
    std::istringstream tokens(line);
    std::vector<std::string> words{std::istream_iterator<std::string>(tokens),
                                   std::istream_iterator<std::string>()};
    if (words.empty()) continue;
    // The first row that is not blank fixes the width for the rest: five words with one skipped
    // make four columns. The min keeps the unsigned subtraction from wrapping on a short line.
    if (columns == 0) columns = words.size() - std::min(words.size(), skip_tokens);
    // Just a short row is an error; words beyond the last column are ignored.
    if (words.size() < skip_tokens + columns) {
      throw ResultFileError(name + ": line " + std::to_string(number) + " has " +
                            std::to_string(words.size() - std::min(words.size(), skip_tokens)) +
                            " numbers, " + std::to_string(columns) + " expected");
    }
    std::vector<Number> row(columns);
    for (std::size_t c = 0; c < columns; ++c) {
      row[c].text = words[skip_tokens + c];
      if (!ParseSignalNumber(row[c].text, NumberKind::kReal, &row[c].value)) {
        throw ResultFileError(name + ": line " + std::to_string(number) + ": \"" + row[c].text +
                              "\" is not a number");
      }
    }
    // Tested before the row is added, so exactly max_rows rows pass and the next one throws.
    if (rows.size() == max_rows) {
      throw ResultFileError(name + ": more than " + std::to_string(max_rows) + " rows");
    }
    rows.push_back(std::move(row));
  }
  // An empty file arrives here with 0 rows and fails whenever min_rows is at least 1.
  if (rows.size() < min_rows) {
    throw ResultFileError(name + ": " + std::to_string(rows.size()) + " rows, at least " +
                          std::to_string(min_rows) + " expected");
  }
  return rows;
}

std::vector<std::vector<double>> ReadTable(const std::filesystem::path& dir,
                                           std::string_view utf8_name, std::size_t columns,
                                           std::size_t min_rows, std::size_t max_rows,
                                           std::size_t skip_lines, std::size_t skip_tokens) {
  std::vector<std::vector<double>> rows;
  for (const auto& row :
       ReadNumberTable(dir, utf8_name, columns, min_rows, max_rows, skip_lines, skip_tokens)) {
    rows.push_back(Values(row));
  }
  return rows;
}

}  // namespace sysid::results
