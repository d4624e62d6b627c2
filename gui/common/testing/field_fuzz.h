// File: field_fuzz.h
//
// What the dialog tests type into every numeric field of a dialog: extreme,
// negative, zero, fractional and non-numeric texts, and how they sort the
// messages that a button shows in answer.

#ifndef SYSID_GUI_COMMON_TESTING_FIELD_FUZZ_H_
#define SYSID_GUI_COMMON_TESTING_FIELD_FUZZ_H_

#include <chrono>
#include <span>
#include <string>

namespace sysid::gui::testing {

// The texts typed into each field, one case each.
[[nodiscard]] std::span<const char* const> FuzzTexts();

// Whether a message refuses a field: the data exchange's message for a field
// that holds no number, or one that gives a field's range.
[[nodiscard]] bool IsFieldRefusal(const std::string& message);

// The figures of a fuzz run, printed when it ends.
class FuzzFigures {
 public:
  explicit FuzzFigures(std::string dialog) : dialog_(std::move(dialog)) {}
  ~FuzzFigures();
  // Times one case; `what` names it for the longest.
  void Count(std::chrono::steady_clock::duration took, std::string what);
  std::chrono::steady_clock::duration longest() const { return longest_; }

 private:
  std::string dialog_;
  int cases_ = 0;
  std::chrono::steady_clock::duration longest_{};
  std::string longest_case_;
};

// The most memory the test program has held at once, in kilobytes.
[[nodiscard]] long PeakResidentKilobytes();

}  // namespace sysid::gui::testing

#endif  // SYSID_GUI_COMMON_TESTING_FIELD_FUZZ_H_
