// File: device_context.h
//
// The drawing operations of the suite's controls, in the terms they paint in:
// a device context with a selected pen and a current position, lines drawn
// from the current position, rectangles filled with a brush, and text drawn
// in a rectangle with alignment flags.
//
// Coordinates are integer client pixels, x to the right and y downwards. A
// rectangle includes its left and top edges and excludes its right and bottom
// edges, so Rect{0, 0, 10, 5} covers 10 x 5 pixels. Text is UTF-8.
//
// A context starts with the default pen (black, solid, 1 pixel), the current
// position at (0, 0), the default white brush selected, and black text that
// leaves the background around its characters as it is. A pen is a value: it
// is made when it is selected and released when another pen replaces it or the
// context ends. The dashes of a styled pen run on from one line to the next.
//
// Two implementations: PainterContext (painter_context.h) draws with Qt, and
// RecordingContext (recording_context.h) records every operation for tests.

#ifndef SYSID_GUI_COMMON_DEVICE_CONTEXT_H_
#define SYSID_GUI_COMMON_DEVICE_CONTEXT_H_

#include <iosfwd>
#include <string_view>

namespace sysid::gui {

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;   // excluded
  int bottom = 0;  // excluded
  bool operator==(const Rect&) const = default;
};

struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;
  bool operator==(const Rgb&) const = default;
};

enum class PenStyle { kSolid, kDash, kDot, kDashDotDot };

struct Pen {
  PenStyle style = PenStyle::kSolid;
  int width = 1;  // pixels
  Rgb color;
  bool operator==(const Pen&) const = default;
};

struct Brush {
  Rgb color;
  bool operator==(const Brush&) const = default;
};

inline constexpr Pen kDefaultPen{PenStyle::kSolid, 1, {0, 0, 0}};
inline constexpr Brush kWhiteBrush{{255, 255, 255}};

// Alignment of text in its rectangle; flags combine with |. Lines are broken
// only at "\n", never wrapped, and clipped to the rectangle.
enum TextFormat : unsigned {
  kTextTopLeft = 0,      // every line starts at the left edge, the first at the top
  kTextRight = 1u << 0,  // every line ends at the right edge
  // Centres a single-line text vertically. Text in a rectangle is never drawn
  // as a single line here, so the flag leaves the text at the top.
  kTextVCenter = 1u << 1,
  // Left-aligned text that keeps to its rectangle: lines that do not fit one
  // under the other in the context's font are set in columns side by side,
  // the first lines in the first column, and where the columns are too wide,
  // in the largest smaller font with which they fit (no smaller than
  // kMinFittedTextPixels; below it the text is clipped).
  kTextFit = 1u << 2,
};
inline constexpr int kMinFittedTextPixels = 8;

class DeviceContext {
 public:
  virtual ~DeviceContext() = default;

  // The brush selected in the context: the default white brush.
  virtual Brush SelectedBrush() const { return kWhiteBrush; }

  // Makes `pen` the pen of the following lines.
  virtual void SelectPen(const Pen& pen) = 0;
  // Sets the current position without drawing.
  virtual void MoveTo(Point to) = 0;
  // Draws a line from the current position to `to` with the selected pen and
  // makes `to` the current position. A line of zero length with a pen wider
  // than one pixel draws a round dot.
  virtual void LineTo(Point to) = 0;
  virtual void FillRect(const Rect& rect, const Brush& brush) = 0;
  virtual void DrawText(std::string_view utf8_text, const Rect& rect, unsigned format) = 0;
};

std::ostream& operator<<(std::ostream& out, Point p);
std::ostream& operator<<(std::ostream& out, const Rect& r);
std::ostream& operator<<(std::ostream& out, PenStyle style);
std::ostream& operator<<(std::ostream& out, const Pen& pen);

}  // namespace sysid::gui

#endif  // SYSID_GUI_COMMON_DEVICE_CONTEXT_H_
