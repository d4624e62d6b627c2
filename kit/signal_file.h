// File: signal_file.h
//
// Reading signal files.
//
// A signal file is a text file of decimal numbers separated by white space
// (blanks and line breaks in any mix), without header, read in order from the
// start. A reader takes exactly as many numbers as it needs and never looks at
// the rest of the file.

#ifndef SYSID_KIT_SIGNAL_FILE_H_
#define SYSID_KIT_SIGNAL_FILE_H_

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "run_error.h"

namespace sysid {

// What a number in a signal file must look like.
enum class NumberKind {
  kReal,     // read like "%lf": any decimal number
  kInteger,  // read like "%d": a whole number without a decimal point
};

// Reads the whole `token` as a number of `kind`, as "%lf" or "%d" would read
// it; false, with `value` unchanged, when the token is not such a number or a
// character of it is left over ("1.5" is not a whole number, "2x" is not a
// number). Readers of typed input apply the same rule as the file readers.
[[nodiscard]] bool ParseSignalNumber(std::string_view token, NumberKind kind, double* value);

// What a reader found in a signal file, for a caller that applies its own rule.
struct SignalFileContents {
  bool opened = false;
  // The numbers read, in file order: at most the count asked for, fewer when
  // the file ends first or a token is not a number of the kind asked for.
  std::vector<double> values;
  // The first token that is not a number of that kind (empty when none was
  // met before the count was reached), and the line it stands on (from 1).
  std::string bad_token;
  int bad_token_line = 0;
};

// Reads up to `count` numbers from `file`.
[[nodiscard]] SignalFileContents ReadSignalFile(const std::filesystem::path& file,
                                                std::size_t count,
                                                NumberKind kind = NumberKind::kReal);

// The suite's rule for console programs: the first `count` numbers of the file
// called `utf8_name` in `dir` (the name in the encoding setting), or a RunError
// whose message names the file and says what was wrong: missing, too few
// numbers, or a token that is not a number.
[[nodiscard]] std::vector<double> ReadSignalValues(const std::filesystem::path& dir,
                                                   std::string_view utf8_name,
                                                   std::size_t count,
                                                   NumberKind kind = NumberKind::kReal);

// The message of ReadSignalValues for `contents` read with `count` and `kind`,
// or "" when the contents satisfy the rule.
[[nodiscard]] std::string DescribeShortfall(std::string_view utf8_name,
                                            const SignalFileContents& contents,
                                            std::size_t count, NumberKind kind);

}  // namespace sysid

#endif  // SYSID_KIT_SIGNAL_FILE_H_
