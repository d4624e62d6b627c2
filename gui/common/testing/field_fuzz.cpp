/*
 * Feeds a fuzz run over a dialog's numeric fields, judges the messages that come back and keeps
 * the run's figures. A test hands ExpectAnswerToTyped the messages one press produced, along with
 * the folder contents taken before that press. The checks are non-fatal, so a failed case does not
 * end the run. FuzzFigures gathers the durations and prints its summary from the destructor.
 */
#include "testing/field_fuzz.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

#include <QLineEdit>
#include <QString>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dialog.h"
#include "typed_number.h"

namespace sysid::gui::testing {

std::span<const char* const> FuzzTexts() {
  static constexpr const char* kTexts[] = {
      // extreme
      "2147483647", "-2147483648", "2147483648", "99999999999", "999999999", "1e308", "-1e308",
      "1e999", "1e-320", "inf", "-inf", "nan",
      // negative, zero and the ends of the ranges
      "-1", "-5", "0", "-0", "1", "10", "11", "13", "14", "423", "424", "1022", "1023", "8191",
      "8192", "1000000", "1000001", "-0.1",
      // fractional
      "0.5", "-0.5", "1.5", "2e1", "0.1",
      // not numbers
      "", " ", "abc", "6x", "0x10", "1,5", "+", "-", "--1", "1e", "１２", " 7 "};
  return kTexts;
}

// The two number messages must open the text, while the range phrases may stand anywhere in it.
bool IsFieldRefusal(const std::string& message) {
  return message.starts_with(kNotAnIntegerMessage) || message.starts_with(kNotANumberMessage) ||
         message.find(" must be ") != std::string::npos ||
         message.find(" must not be negative") != std::string::npos;
}

bool ExpectAnswerToTyped(const std::vector<std::string>& shown, const char* typed,
                         bool whole_number, const QWidget& dialog, const QWidget& edit,
                         const std::function<bool(const std::string&)>& refuses,
                         const std::filesystem::path& dir, const FolderContents& before) {
  const QString text = QString::fromUtf8(typed);
  // "1.5" is no number in a field of whole numbers but is one in a field of reals, so the expected
  // message depends on the field.
  const bool number =
      whole_number ? TypedInteger(text).has_value() : TypedReal(text).has_value();
  if (!number) {
    EXPECT_THAT(shown, ::testing::ElementsAre(::testing::StartsWith(
                           whole_number ? kNotAnIntegerMessage : kNotANumberMessage)));
    EXPECT_EQ(dialog.focusWidget(), &edit);
  }
  // An empty `shown` ends here too and counts as accepted.
  if (std::none_of(shown.begin(), shown.end(), refuses)) return false;
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(ContentsOf(dir), before);
  EXPECT_NE(qobject_cast<QLineEdit*>(dialog.focusWidget()), nullptr);
  return true;
}

FuzzFigures::~FuzzFigures() {
  std::printf("%s fields: %d cases, longest %.3f s (%s), peak memory %ld kB\n", dialog_.c_str(),
              cases_, std::chrono::duration<double>(longest_).count(), longest_case_.c_str(),
              PeakResidentKilobytes());
}

void FuzzFigures::Count(std::chrono::steady_clock::duration took, std::string what) {
  ++cases_;
  // Strictly longer, so of two equal durations the first keeps its name.
  if (took > longest_) {
    longest_ = took;
    longest_case_ = std::move(what);
  }
}

long PeakResidentKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux gives this peak in kilobytes, and it does not fall when memory is freed.
  return usage.ru_maxrss;
}

}  // namespace sysid::gui::testing
