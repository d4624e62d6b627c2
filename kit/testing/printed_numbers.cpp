/*
 * Reads numbers back from printed text. One left-to-right scan splits the text into six-decimal
 * numbers and single other characters; the value reader and the layout reader both run on it, so
 * they agree on what counts as a number. The whole-number and range readers search on their own.
 */
#include "testing/printed_numbers.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace sysid::testing {
namespace {

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The length of the number "-?[0-9]+\.[0-9]{6}" that starts at text[pos], or 0.
std::size_t NumberAt(std::string_view text, std::size_t pos) {
  std::size_t i = pos;
  if (i < text.size() && text[i] == '-') ++i;
  const std::size_t whole = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  if (i == whole || i >= text.size() || text[i] != '.') return 0;
  ++i;
  // Takes exactly six digits: in "1.2345678" the match is "1.234567", and the "8" is left to the
  // scan as an ordinary character.
  for (int decimal = 0; decimal < 6; ++decimal, ++i) {
    if (i >= text.size() || !IsDigit(text[i])) return 0;
  }
  return i - pos;
}

// Calls number(start, length) for each number and other(c) for each other
// character, in order.
template <typename Number, typename Other>
void Scan(std::string_view text, Number number, Other other) {
  for (std::size_t pos = 0; pos < text.size();) {
    if (const std::size_t length = NumberAt(text, pos); length > 0) {
      number(pos, length);
      pos += length;
    } else {
      other(text[pos]);
      ++pos;
    }
  }
}

}  // namespace

std::vector<double> PrintedNumbers(const std::string& text) {
  std::vector<double> numbers;
  Scan(
      text, [&](std::size_t pos, std::size_t length) {
        numbers.push_back(std::stod(text.substr(pos, length)));
      },
      [](char) {});
  return numbers;
}

std::string NumberSkeleton(const std::string& text) {
  std::string skeleton;
  Scan(
      text, [&](std::size_t, std::size_t) { skeleton += '#'; }, [&](char c) { skeleton += c; });
  return skeleton;
}

std::set<std::string> WholeNumbersIn(const std::string& text) {
  std::set<std::string> numbers;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = text[i] == '-' ? i + 1 : i;
    std::size_t end = start;
    while (end < text.size() && IsDigit(text[end])) ++end;
    if (end > start) numbers.insert(text.substr(i, end - i));
    // Moves on by at least one character where no digit was found, as at a letter or a lone minus,
    // so the loop ends. In "-1e7" the index goes 0, 2, 3, 4.
    i = std::max(end, i + 1);
  }
  return numbers;
}

std::optional<std::pair<std::string, std::string>> RefusedRange(const std::string& refusal) {
  const std::size_t must = refusal.find(" must be ");
  // A search that starts at npos finds nothing, so a missing earlier piece carries through to the
  // check below.
  const std::size_t to = refusal.find(" to ", must);
  const std::size_t comma = refusal.find(", not ", to);
  if (must == std::string::npos || to == std::string::npos || comma == std::string::npos) {
    return std::nullopt;
  }
  const std::size_t low = must + std::string_view(" must be ").size();
  // In "n must be 1 to 13, not 20" low is 10, to is 11 and comma is 17, which gives "1" and "13".
  return std::pair(refusal.substr(low, to - low), refusal.substr(to + 4, comma - to - 4));
}

}  // namespace sysid::testing
