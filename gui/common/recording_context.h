// File: recording_context.h
//
// A device context that draws nothing and records every operation with its
// exact arguments, so that tests can read what a control painted.

#ifndef SYSID_GUI_COMMON_RECORDING_CONTEXT_H_
#define SYSID_GUI_COMMON_RECORDING_CONTEXT_H_

#include <iosfwd>
#include <string>
#include <variant>
#include <vector>

#include "device_context.h"

namespace sysid::gui {

struct SelectPenOp {
  Pen pen;
  bool operator==(const SelectPenOp&) const = default;
};
struct MoveToOp {
  Point to;
  bool operator==(const MoveToOp&) const = default;
};
struct LineToOp {
  Point to;
  bool operator==(const LineToOp&) const = default;
};
struct FillRectOp {
  Rect rect;
  Brush brush;
  bool operator==(const FillRectOp&) const = default;
};
struct DrawTextOp {
  std::string text;  // UTF-8
  Rect rect;
  unsigned format = kTextTopLeft;
  bool operator==(const DrawTextOp&) const = default;
};
using DrawOp = std::variant<SelectPenOp, MoveToOp, LineToOp, FillRectOp, DrawTextOp>;

// A line as drawn by one LineTo: from the current position, with the pen in force.
struct DrawnLine {
  Point from;
  Point to;
  Pen pen;
  bool operator==(const DrawnLine&) const = default;
};

class RecordingContext : public DeviceContext {
 public:
  void SelectPen(const Pen& pen) override;
  void MoveTo(Point to) override;
  void LineTo(Point to) override;
  void FillRect(const Rect& rect, const Brush& brush) override;
  void DrawText(std::string_view utf8_text, const Rect& rect, unsigned format) override;

  // Every operation, in the order it was asked for.
  const std::vector<DrawOp>& ops() const { return ops_; }
  // The lines of all LineTo operations, replayed from the default pen and
  // the position (0, 0).
  std::vector<DrawnLine> Lines() const;
  std::vector<DrawTextOp> Texts() const;

 private:
  std::vector<DrawOp> ops_;
};

std::ostream& operator<<(std::ostream& out, const DrawnLine& line);
std::ostream& operator<<(std::ostream& out, const DrawTextOp& op);
std::ostream& operator<<(std::ostream& out, const DrawOp& op);

}  // namespace sysid::gui

#endif  // SYSID_GUI_COMMON_RECORDING_CONTEXT_H_
