// File: field_fuzz.h
//
// What the dialog tests type into every numeric field of a dialog: extreme,
// negative, zero, fractional and non-numeric texts, and how they sort the
// messages that a button shows in answer.

#ifndef SYSID_GUI_COMMON_TESTING_FIELD_FUZZ_H_
#define SYSID_GUI_COMMON_TESTING_FIELD_FUZZ_H_

#include <chrono>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "testing/folder_contents.h"

class QWidget;

namespace sysid::gui::testing {

// The texts typed into each field, one case each.
[[nodiscard]] std::span<const char* const> FuzzTexts();

// Whether a message refuses a field: the data exchange's message for a field
// that holds no number, or one that gives a field's range.
[[nodiscard]] bool IsFieldRefusal(const std::string& message);

// Checks what a press answered, in `shown`, after `typed` went into the edit
// `edit` of a field of whole numbers (or of any numbers): a text that is not
// a number by the data exchange's rule is named by its message alone, with
// the cursor in the edit; a refusal (`refuses` tells its messages) is the one
// message, leaves the folder `dir` as `before` held it and the cursor in an
// edit of `dialog`. Returns whether the press was refused.
bool ExpectAnswerToTyped(const std::vector<std::string>& shown, const char* typed,
                         bool whole_number, const QWidget& dialog, const QWidget& edit,
                         const std::function<bool(const std::string&)>& refuses,
                         const std::filesystem::path& dir, const FolderContents& before);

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
