#include "signal_file.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <fstream>
#include <system_error>

#include "text.h"

namespace sysid {
namespace {

// White space as "%lf" skips it, in the program's locale. A printable ASCII
// character is no space in any locale, and the blank and the line end are
// spaces in every one, so the common cases ask no one.
bool IsSeparator(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte > ' ' && byte < 0x7f) return false;
  if (byte == ' ' || byte == '\n') return true;
  return std::isspace(byte) != 0;
}

// The file from its start, read in blocks, up to its end or a read error.
std::string ReadWhole(std::ifstream& in) {
  std::string text;
  char block[1 << 16];
  while (in.read(block, sizeof block) || in.gcount() > 0) {
    text.append(block, static_cast<std::size_t>(in.gcount()));
    if (!in) break;
  }
  return text;
}

}  // namespace

bool ParseSignalNumber(std::string_view token, NumberKind kind, double* value) {
  std::string_view digits = token;
  const bool negative = !digits.empty() && digits.front() == '-';
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty() || digits.front() == '+' || digits.front() == '-') return false;
  const char* first = digits.data();
  const char* last = digits.data() + digits.size();
  if (kind == NumberKind::kInteger) {
    for (char c : digits) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    long long whole = 0;
    const auto result = std::from_chars(first, last, whole);
    if (result.ec != std::errc() || result.ptr != last) return false;
    if (negative) whole = -whole;
    if (whole < INT_MIN || whole > INT_MAX) return false;
    *value = static_cast<double>(whole);
    return true;
  }
  double magnitude = 0.0;
  const auto result = std::from_chars(first, last, magnitude, std::chars_format::general);
  if (result.ptr != last) return false;
  if (result.ec == std::errc::result_out_of_range) {
    // from_chars leaves the target alone here; "%lf" reads a magnitude beyond
    // the range of double as infinity and one below it as 0, as strtod does
    // in the "C" locale.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
    magnitude = strtod_l(std::string(digits).c_str(), nullptr, c_locale);
  } else if (result.ec != std::errc()) {
    return false;
  }
  *value = negative ? -magnitude : magnitude;
  return true;
}

SignalFileContents ReadSignalFile(const std::filesystem::path& file, std::size_t count,
                                  NumberKind kind) {
  SignalFileContents contents;
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) return contents;  // opens, but cannot be read
  std::ifstream in(file, std::ios::binary);
  if (!in) return contents;
  const std::string text = ReadWhole(in);
  contents.opened = true;
  // Each number takes a character and all but the last a separator: a count
  // far beyond the file reserves no room for nothing.
  contents.values.reserve(std::min(count, text.size() / 2 + 1));
  int line = 1;
  std::size_t pos = 0;
  while (contents.values.size() < count) {
    while (pos < text.size() && IsSeparator(text[pos])) {
      if (text[pos] == '\n') ++line;
      ++pos;
    }
    if (pos == text.size()) break;
    const std::size_t start = pos;
    while (pos < text.size() && !IsSeparator(text[pos])) ++pos;
    const std::string_view token(text.data() + start, pos - start);
    double value = 0.0;
    if (!ParseSignalNumber(token, kind, &value)) {
      contents.bad_token = std::string(token);
      contents.bad_token_line = line;
      break;
    }
    contents.values.push_back(value);
  }
  return contents;
}

std::string DescribeShortfall(std::string_view utf8_name, const SignalFileContents& contents,
                              std::size_t count, NumberKind kind) {
  const std::string name(utf8_name);
  if (!contents.opened) return name + ": cannot open the file";
  if (!contents.bad_token.empty()) {
    const char* what = kind == NumberKind::kInteger ? "a whole number" : "a number";
    return name + ": line " + std::to_string(contents.bad_token_line) + ": \"" +
           contents.bad_token + "\" is not " + what;
  }
  if (contents.values.size() < count) {
    return name + ": holds " + std::to_string(contents.values.size()) + " numbers, " +
           std::to_string(count) + " are needed";
  }
  return "";
}

std::vector<double> ReadSignalValues(const std::filesystem::path& dir, std::string_view utf8_name,
                                     std::size_t count, NumberKind kind) {
  SignalFileContents contents = ReadSignalFile(OutputPath(dir, utf8_name), count, kind);
  const std::string problem = DescribeShortfall(utf8_name, contents, count, kind);
  if (!problem.empty()) throw RunError(problem);
  return std::move(contents.values);
}

}  // namespace sysid
