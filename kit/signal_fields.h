// File: signal_fields.h
//
// The fields in which the dialog programs take the test signals from the
// user (the white noise's mean, variance and length, the M-sequence's
// register length and start position), and the ranges in which the suite
// accepts them. A button, and the windowless run that does what it does,
// checks the fields it uses before it writes anything: the first field out
// of its range refuses the action with a message that names the field and
// the range.

#ifndef SYSID_KIT_SIGNAL_FIELDS_H_
#define SYSID_KIT_SIGNAL_FIELDS_H_

#include <string>
#include <string_view>

namespace sysid {

enum class SignalField {
  kNone,
  kMean,            // the white-noise mean
  kVariance,        // the white-noise variance
  kLength,          // N, the white-noise length, also the record length
  kRegisterLength,  // n, the M-sequence register length
  kStart,           // p, the M-sequence values skipped
};

// The noise parameters the generators take. Within them the plants' outputs
// stay small enough that the estimators' sums of squares cannot overflow.
inline constexpr double kMaxNoiseMean = 1e6;      // the mean lies in -1e6 .. 1e6
inline constexpr double kMaxNoiseVariance = 1e6;  // the variance in 0 .. 1e6

// A field that an action refused; `field` is kNone when none was.
struct FieldRefusal {
  SignalField field = SignalField::kNone;
  std::string message;  // UTF-8: names the field and its range
  explicit operator bool() const { return field != SignalField::kNone; }
};

// "the white-noise length N", "the register length n", ...
[[nodiscard]] const char* FieldName(SignalField field);

// "<name> must be <low> to <high>, not <value>".
[[nodiscard]] std::string RangeMessage(std::string_view name, int value, int low, int high);
[[nodiscard]] std::string RangeMessage(std::string_view name, double value, double low,
                                       double high);

// Whether `value` lies in low .. high; a value that is not a number lies in
// no range.
[[nodiscard]] constexpr bool InRange(double value, double low, double high) {
  return value >= low && value <= high;
}

// The refusal of `value` for `field` when it lies outside low .. high.
[[nodiscard]] FieldRefusal CheckField(SignalField field, int value, int low, int high);
[[nodiscard]] FieldRefusal CheckField(SignalField field, double value, double low, double high);
// The refusal of a negative `value` for `field`.
[[nodiscard]] FieldRefusal CheckNotNegative(SignalField field, int value);
// The mean and then the variance against the generators' ranges.
[[nodiscard]] FieldRefusal CheckNoiseParameters(double mean, double variance);

}  // namespace sysid

#endif  // SYSID_KIT_SIGNAL_FIELDS_H_
