// File: result_files.h
//
// Reading the files that the suite's programs write, as they wrote them: a
// name such as "递推结果.txt" is looked up under its bytes in the encoding
// setting (SYSID_ENCODING), and under the other encoding's bytes when that
// file is absent, so a folder written in either encoding can be read. Every
// failure is a ResultFileError whose message names the file and what is
// wrong; the numbers keep the text they were written as beside their value.

#ifndef SYSID_TOOLS_RESULTS_RESULT_FILES_H_
#define SYSID_TOOLS_RESULTS_RESULT_FILES_H_

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sysid::results {

// A result file that is missing or does not hold what the program writes.
class ResultFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A number of a result file: its text as written, and its value.
struct Number {
  std::string text;
  double value = 0.0;

  friend bool operator==(const Number&, const Number&) = default;
};

// The values of `numbers`, in order.
[[nodiscard]] std::vector<double> Values(const std::vector<Number>& numbers);

// The path of the result file `utf8_name` in `dir`: its name in the encoding
// setting, or in the other encoding when only that one exists.
[[nodiscard]] std::filesystem::path ResultPath(const std::filesystem::path& dir,
                                               std::string_view utf8_name);

// `dir`/`utf8_name` as a message names it.
[[nodiscard]] std::string DisplayName(const std::filesystem::path& dir, std::string_view utf8_name);

// The whole text of the result file `utf8_name` in `dir`, in the encoding it
// was written in; "<file>: missing" when it is not there, and refused as
// folder_files.h says (outside `dir`, not a regular file, over the bound).
[[nodiscard]] std::string ReadResultText(const std::filesystem::path& dir,
                                         std::string_view utf8_name);

// The first `count` numbers of the signal file `utf8_name` in `dir` (the
// kit's reader, once folder_files.h has let the file through): missing, short
// or a token that is not a number is an error.
[[nodiscard]] std::vector<double> ReadNumbers(const std::filesystem::path& dir,
                                              std::string_view utf8_name, std::size_t count);

// The white-space separated numbers of `text`, in order; words are skipped.
[[nodiscard]] std::vector<Number> NumbersOf(std::string_view text);

// The rows of a table file: `skip_lines` header lines, then per line
// `skip_tokens` leading tokens (such as "N:12") and `columns` numbers (0: as
// many as the first row holds). Empty lines are skipped. A line with too few
// numbers or a token that is not a number is an error naming the file and
// the line, and so are fewer than `min_rows` rows or more than `max_rows`.
[[nodiscard]] std::vector<std::vector<Number>> ReadNumberTable(
    const std::filesystem::path& dir, std::string_view utf8_name, std::size_t columns,
    std::size_t min_rows, std::size_t max_rows, std::size_t skip_lines = 0,
    std::size_t skip_tokens = 0);

// The same, the values only.
[[nodiscard]] std::vector<std::vector<double>> ReadTable(
    const std::filesystem::path& dir, std::string_view utf8_name, std::size_t columns,
    std::size_t min_rows, std::size_t max_rows, std::size_t skip_lines = 0,
    std::size_t skip_tokens = 0);

}  // namespace sysid::results

#endif  // SYSID_TOOLS_RESULTS_RESULT_FILES_H_
