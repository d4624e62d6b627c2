/*
 * Turns dialog units into pixels with integer arithmetic, from base units measured on a font.
 */
#include "dialog_units.h"

#include <QFontMetrics>
#include <QString>

namespace sysid::gui {
namespace {

// units * base / per_base, rounded half up.
int Scale(int units, int base, int per_base) { return (units * base + per_base / 2) / per_base; }

}  // namespace

QFont DialogFont() {
  QFont font(kDialogFontFamily);
  font.setPointSize(kDialogFontPoints);
  return font;
}

DialogBaseUnits BaseUnitsOf(const QFont& font) {
  const QFontMetrics metrics(font);
  const int letters = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // Adding half of the 52 letters rounds the average half up: a total of 390 pixels is 7.5 a
  // letter and gives (390 + 26) / 52 = 8.
  return {(letters + 26) / 52, metrics.height()};
}

int DialogXToPixels(int units, DialogBaseUnits base) { return Scale(units, base.x, 4); }
int DialogYToPixels(int units, DialogBaseUnits base) { return Scale(units, base.y, 8); }

// Position and size are rounded separately, so edges can shift: with base.x 6, x 1 and width 1
// give 2 + 2 pixels, while 2 units give 3.
QRect DialogRectToPixels(const QRect& units, DialogBaseUnits base) {
  return QRect(DialogXToPixels(units.x(), base), DialogYToPixels(units.y(), base),
               DialogXToPixels(units.width(), base), DialogYToPixels(units.height(), base));
}

QSize DialogSizeToPixels(const QSize& units, DialogBaseUnits base) {
  return QSize(DialogXToPixels(units.width(), base), DialogYToPixels(units.height(), base));
}

}  // namespace sysid::gui
