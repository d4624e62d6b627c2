// File: signal_field_edits.h
//
// Which edit of a dialog holds each of the test signals' fields, so that a
// dialog puts the cursor in the field that its run refused.

#ifndef SYSID_GUI_COMMON_SIGNAL_FIELD_EDITS_H_
#define SYSID_GUI_COMMON_SIGNAL_FIELD_EDITS_H_

#include "dialog_template.h"
#include "signal_fields.h"

namespace sysid::gui {

struct SignalFieldEdits {
  int mean, variance, length, register_length, start;

  // The edit of `field`; kNoId for SignalField::kNone.
  [[nodiscard]] constexpr int Of(SignalField field) const {
    switch (field) {
      case SignalField::kMean: return mean;
      case SignalField::kVariance: return variance;
      case SignalField::kLength: return length;
      case SignalField::kRegisterLength: return register_length;
      case SignalField::kStart: return start;
      case SignalField::kNone: break;
    }
    return kNoId;
  }
};

}  // namespace sysid::gui

#endif  // SYSID_GUI_COMMON_SIGNAL_FIELD_EDITS_H_
