// File: app_icon.h
//
// The application icon of the dialog programs, drawn here: a small chart on
// a dark blue tile, a dotted curve of criterion values falling to its
// smallest value and rising again, each value marked by a red dot, the
// smallest one ringed.

#ifndef SYSID_GUI_COMMON_APP_ICON_H_
#define SYSID_GUI_COMMON_APP_ICON_H_

#include <QIcon>
#include <QPixmap>

class QPainter;

namespace sysid::gui {

// Draws the icon with `painter` on a grid of 64 x 64 units from (0, 0): the
// one drawing behind the window icon and the installed icon files (an SVG
// of this drawing, and the PNGs rendered from it).
void PaintApplicationIcon(QPainter& painter);

// The icon drawn at `size` x `size` pixels.
[[nodiscard]] QPixmap ApplicationIconPixmap(int size);
// The icon at the sizes a window system asks for (16 to 256 pixels).
[[nodiscard]] QIcon ApplicationIcon();

}  // namespace sysid::gui

#endif  // SYSID_GUI_COMMON_APP_ICON_H_
