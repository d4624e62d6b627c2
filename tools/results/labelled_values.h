// File: labelled_values.h
//
// The "label=value" lines of the programs' results files: "v3=70.576420"
// (Corvath), "a[1]= -1.183013   b[1]=  1.089561" and "na=      5" (Korvane,
// Lumisk), "e[0]=1.000" (Isvarde, Jorvick). As the programs write them, a
// label starts a line or follows a blank or a tab, and is letters, then
// digits, then an optional "[digits]"; after "=" come blanks or tabs (never a
// line end), then the number up to the next white space, which must read
// whole as a number.

#ifndef SYSID_TOOLS_RESULTS_LABELLED_VALUES_H_
#define SYSID_TOOLS_RESULTS_LABELLED_VALUES_H_

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result_files.h"

namespace sysid::results {

struct LabelledValue {
  std::string label;  // "a[1]", "v3", "na"
  Number number;

  friend bool operator==(const LabelledValue&, const LabelledValue&) = default;
};
using LabelledValues = std::vector<LabelledValue>;

// Every "label=value" of `text`, in order.
[[nodiscard]] LabelledValues ParseLabelledValues(std::string_view text);

// The same for the result file `utf8_name` in `dir` (an error when missing).
[[nodiscard]] LabelledValues ReadLabelledValues(const std::filesystem::path& dir,
                                                std::string_view utf8_name);

// The first value called `label`, or none.
[[nodiscard]] const Number* FindValue(const LabelledValues& values, std::string_view label);

// The first value called `label`; a ResultFileError "<file>: no value
// "<label>="" when there is none.
[[nodiscard]] const Number& ValueOf(const LabelledValues& values, std::string_view label,
                                    std::string_view file);

// Coefficient `letter` of lag `lag`, written "a[1]=" or "a1=", or none.
[[nodiscard]] const Number* FindCoefficient(const LabelledValues& values, char letter, int lag);

// The order called `label` ("na"): a whole number from 0 to `highest`, else
// a ResultFileError naming `file`.
[[nodiscard]] int OrderOf(const LabelledValues& values, std::string_view label, int highest,
                          std::string_view file);

}  // namespace sysid::results

#endif  // SYSID_TOOLS_RESULTS_LABELLED_VALUES_H_
