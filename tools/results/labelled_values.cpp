/*
 * Scans free text for label=value pairs and looks them up by label. ParseLabelledValues keeps the
 * pairs in file order, duplicates included, and the finders search that list from the front, so
 * the first of equal labels wins. The pointers and references they return point into the caller's
 * list and last only as long as it stays unchanged.
 */
#include "labelled_values.h"

#include <cctype>
#include <cmath>

#include "signal_file.h"

namespace sysid::results {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// The cast matters: the bytes of Chinese text can be negative as char, which isalpha must not be
// given.
bool IsAlpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

// For "a[1]= -1.183013", j stops at index 4 on the "=", start skips the blank to 6 and end is 15,
// which gives label "a[1]" and text "-1.183013".
LabelledValues ParseLabelledValues(std::string_view text) {
  LabelledValues values;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!IsAlpha(text[i]) || (i > 0 && !IsBlank(text[i - 1]))) continue;
    std::size_t j = i;
    while (j < text.size() && IsAlpha(text[j])) ++j;
    while (j < text.size() && IsDigit(text[j])) ++j;
    if (j < text.size() && text[j] == '[') {
      std::size_t k = j + 1;
      while (k < text.size() && IsDigit(text[k])) ++k;
      if (k == j + 1 || k >= text.size() || text[k] != ']') continue;
      j = k + 1;
    }
    if (j >= text.size() || text[j] != '=') continue;
    std::size_t start = j + 1;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
    std::size_t end = start;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    Number number{std::string(text.substr(start, end - start)), 0.0};
    // A value that does not read as a number is passed over without an error; ValueOf reports it
    // later if that label is needed.
    if (end > start && ParseSignalNumber(number.text, NumberKind::kReal, &number.value)) {
      values.push_back({std::string(text.substr(i, j - i)), std::move(number)});
    }
    // Resumes at the white space after the value. With nothing after "=", it resumes at the line
    // end, so the next line's label is still found.
    i = end > i ? end - 1 : i;
  }
  return values;
}

LabelledValues ReadLabelledValues(const std::filesystem::path& dir, std::string_view utf8_name) {
  return ParseLabelledValues(ReadResultText(dir, utf8_name));
}

const Number* FindValue(const LabelledValues& values, std::string_view label) {
  for (const LabelledValue& v : values) {
    if (v.label == label) return &v.number;
  }
  return nullptr;
}

const Number& ValueOf(const LabelledValues& values, std::string_view label, std::string_view file) {
  if (const Number* n = FindValue(values, label)) return *n;
  throw ResultFileError(std::string(file) + ": no value \"" + std::string(label) + "=\"");
}

// Labels are compared whole, so lag 1 matches "a[1]" or "a1" but not "a11". The bracketed form is
// tried first.
const Number* FindCoefficient(const LabelledValues& values, char letter, int lag) {
  const std::string lag_text = std::to_string(lag);
  if (const Number* n = FindValue(values, std::string(1, letter) + "[" + lag_text + "]")) return n;
  return FindValue(values, std::string(1, letter) + lag_text);
}

int OrderOf(const LabelledValues& values, std::string_view label, int highest,
            std::string_view file) {
  const double order = ValueOf(values, label, file).value;
  // Written as a negated range test so that NaN, for which both comparisons are false, is refused
  // as well. The cast below then has a whole number that fits.
  if (!(order >= 0 && order <= highest) || order != std::floor(order)) {
    throw ResultFileError(std::string(file) + ": " + std::string(label) +
                          " is not an order from 0 to " + std::to_string(highest));
  }
  return static_cast<int>(order);
}

}  // namespace sysid::results
