/*
 * Converts between the text of an input field and numbers: text is trimmed and read by
 * ParseSignalNumber, and what that refuses comes back as an empty optional.
 */
#include "typed_number.h"

#include <string>

#include "signal_file.h"
#include "text.h"

namespace sysid::gui {
namespace {

std::optional<double> Typed(const QString& text, NumberKind kind) {
  const std::string token = text.trimmed().toStdString();
  double value = 0.0;
  if (!ParseSignalNumber(token, kind, &value)) return std::nullopt;
  return value;
}

}  // namespace

std::optional<int> TypedInteger(const QString& text) {
  // ParseSignalNumber keeps an integer within the range of int.
  const std::optional<double> value = Typed(text, NumberKind::kInteger);
  if (!value) return std::nullopt;
  return static_cast<int>(*value);
}

std::optional<double> TypedReal(const QString& text) { return Typed(text, NumberKind::kReal); }

QString IntegerText(int value) { return QString::fromStdString(StrFormat("%d", value)); }
// Fifteen significant digits show 0.1 as "0.1", where seventeen would give 0.10000000000000001; in
// return, some doubles do not read back exactly.
QString RealText(double value) { return QString::fromStdString(StrFormat("%.15g", value)); }

}  // namespace sysid::gui
