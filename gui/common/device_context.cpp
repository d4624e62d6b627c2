/*
 * Prints the drawing value types to a stream as short text; the pen operator uses the style
 * operator, so the default pen reads "solid 1px rgb(0, 0, 0)".
 */
#include "device_context.h"

#include <ostream>

namespace sysid::gui {

std::ostream& operator<<(std::ostream& out, Point p) { return out << "(" << p.x << ", " << p.y << ")"; }

std::ostream& operator<<(std::ostream& out, const Rect& r) {
  // The closing parenthesis marks the right and bottom edges as excluded.
  return out << "[" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

std::ostream& operator<<(std::ostream& out, PenStyle style) {
  switch (style) {
    case PenStyle::kSolid: return out << "solid";
    case PenStyle::kDash: return out << "dash";
    case PenStyle::kDot: return out << "dot";
    case PenStyle::kDashDotDot: return out << "dash-dot-dot";
  }
  // Reached only by a value outside the enumerators.
  return out << "style " << static_cast<int>(style);
}

std::ostream& operator<<(std::ostream& out, const Pen& pen) {
  return out << pen.style << " " << pen.width << "px rgb(" << pen.color.red << ", " << pen.color.green
             << ", " << pen.color.blue << ")";
}

}  // namespace sysid::gui
