// File: typed_number.h
//
// Numbers typed into the dialogs' edits, and numbers written into them.
//
// A typed number may have blanks around it and is otherwise read by the rule
// of the signal files (ParseSignalNumber): "%d" for an integer, "%lf" for a
// real number, with nothing left over. A number is written back as "%d", or
// as "%.15g" (the shortest form that shows every digit a double reliably
// holds: 0.1 shows as "0.1").

#ifndef SYSID_GUI_COMMON_TYPED_NUMBER_H_
#define SYSID_GUI_COMMON_TYPED_NUMBER_H_

#include <optional>

#include <QString>

namespace sysid::gui {

[[nodiscard]] std::optional<int> TypedInteger(const QString& text);
[[nodiscard]] std::optional<double> TypedReal(const QString& text);

[[nodiscard]] QString IntegerText(int value);
[[nodiscard]] QString RealText(double value);

}  // namespace sysid::gui

#endif  // SYSID_GUI_COMMON_TYPED_NUMBER_H_
