// File: printed_numbers.h
//
// Reading back what a program printed with "%lf": its numbers, and its text
// with every number replaced by "#", so that a test can state a layout,
// blanks and line ends included, apart from the values.

#ifndef SYSID_KIT_TESTING_PRINTED_NUMBERS_H_
#define SYSID_KIT_TESTING_PRINTED_NUMBERS_H_

#include <string>
#include <vector>

namespace sysid::testing {

// The numbers written with six decimals ("%lf") in `text`, in order.
std::vector<double> PrintedNumbers(const std::string& text);

// `text` with each such number replaced by "#".
std::string NumberSkeleton(const std::string& text);

}  // namespace sysid::testing

#endif  // SYSID_KIT_TESTING_PRINTED_NUMBERS_H_
