/*
 * Checks signal settings against their limits and words the refusal. Each check returns an empty
 * FieldRefusal when the value passes, or else the field with a message built from FieldName, such
 * as "the white-noise length N must be 1 to 1000, not 0".
 */
#include "signal_fields.h"

#include "text.h"

namespace sysid {

const char* FieldName(SignalField field) {
  switch (field) {
    case SignalField::kNone: return "no field";
    case SignalField::kMean: return "the white-noise mean";
    case SignalField::kVariance: return "the white-noise variance";
    case SignalField::kLength: return "the white-noise length N";
    case SignalField::kRegisterLength: return "the register length n";
    case SignalField::kStart: return "the start position p";
  }
  // Reached only by a value that is none of the enumerators.
  return "no field";
}

std::string RangeMessage(std::string_view name, int value, int low, int high) {
  // The name may lack a terminating null, so its length goes along as the precision, which must be
  // an int.
  return StrFormat("%.*s must be %d to %d, not %d", static_cast<int>(name.size()), name.data(),
                   low, high, value);
}

std::string RangeMessage(std::string_view name, double value, double low, double high) {
  return StrFormat("%.*s must be %.15g to %.15g, not %.15g", static_cast<int>(name.size()),
                   name.data(), low, high, value);
}

FieldRefusal CheckField(SignalField field, int value, int low, int high) {
  if (value >= low && value <= high) return {};
  return {field, RangeMessage(FieldName(field), value, low, high)};
}

FieldRefusal CheckField(SignalField field, double value, double low, double high) {
  if (InRange(value, low, high)) return {};
  return {field, RangeMessage(FieldName(field), value, low, high)};
}

FieldRefusal CheckNotNegative(SignalField field, int value) {
  if (value >= 0) return {};
  return {field, StrFormat("%s must not be negative, not %d", FieldName(field), value)};
}

FieldRefusal CheckNoiseParameters(double mean, double variance) {
  // The mean goes first, so when both are out of range only the mean is reported.
  if (FieldRefusal refusal = CheckField(SignalField::kMean, mean, -kMaxNoiseMean, kMaxNoiseMean)) {
    return refusal;
  }
  // The bound is 0.0 because an int 0 beside a double would make the overload ambiguous.
  return CheckField(SignalField::kVariance, variance, 0.0, kMaxNoiseVariance);
}

}  // namespace sysid
