// File: printed_numbers.h
//
// Reading back what a program printed with "%lf": its numbers, and its text
// with every number replaced by "#", so that a test can state a layout,
// blanks and line ends included, apart from the values; and the ranges that
// a refusal names, to find them in a help.

#ifndef SYSID_KIT_TESTING_PRINTED_NUMBERS_H_
#define SYSID_KIT_TESTING_PRINTED_NUMBERS_H_

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace sysid::testing {

// The numbers written with six decimals ("%lf") in `text`, in order.
std::vector<double> PrintedNumbers(const std::string& text);

// `text` with each such number replaced by "#".
std::string NumberSkeleton(const std::string& text);

// The whole numbers written in `text`, each with its minus sign ("-1e7"
// gives "-1" and "7").
std::set<std::string> WholeNumbersIn(const std::string& text);

// The ends of the range that a refusal "... must be <low> to <high>, not
// <value>" names, as written, or nothing.
std::optional<std::pair<std::string, std::string>> RefusedRange(const std::string& refusal);

}  // namespace sysid::testing

#endif  // SYSID_KIT_TESTING_PRINTED_NUMBERS_H_
