#include "testing/printed_numbers.h"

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

}  // namespace sysid::testing
