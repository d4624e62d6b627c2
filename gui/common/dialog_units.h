// File: dialog_units.h
//
// The dialog font and dialog units.
//
// The dialogs' templates give every position and size in dialog units of
// their font, "宋体" 9 points. Here that font is kDialogFontFamily at the same
// size. A horizontal dialog unit is a quarter of the font's average character
// width, a vertical unit an eighth of its height; the average width is that
// of the Latin letters A-Z and a-z (a CJK font's own average counts its
// full-width characters).

#ifndef SYSID_GUI_COMMON_DIALOG_UNITS_H_
#define SYSID_GUI_COMMON_DIALOG_UNITS_H_

#include <QFont>
#include <QRect>
#include <QSize>

namespace sysid::gui {

inline constexpr const char* kDialogFontFamily = "Noto Serif CJK SC";
inline constexpr int kDialogFontPoints = 9;

// The font of the dialogs' templates and of their controls' text.
QFont DialogFont();

// The dialog base units of a font in pixels: average character width and
// character height.
struct DialogBaseUnits {
  int x = 0;
  int y = 0;
  bool operator==(const DialogBaseUnits&) const = default;
};
DialogBaseUnits BaseUnitsOf(const QFont& font);

// Dialog units (0 or more) to pixels, each value rounded to the nearest pixel,
// halves up: x and width
// in quarters of base.x, y and height in eighths of base.y.
int DialogXToPixels(int units, DialogBaseUnits base);
int DialogYToPixels(int units, DialogBaseUnits base);
// A template rectangle (x, y, width, height in dialog units) in pixels.
QRect DialogRectToPixels(const QRect& units, DialogBaseUnits base);
QSize DialogSizeToPixels(const QSize& units, DialogBaseUnits base);

}  // namespace sysid::gui

#endif  // SYSID_GUI_COMMON_DIALOG_UNITS_H_
