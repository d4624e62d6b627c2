/*
 * Appends each drawing call to one ordered list and answers questions about a paint from that list
 * alone. Lines replays the pen, move and line operations to find where each line began and which
 * pen drew it, while Texts only filters. The stream operators turn operations into readable text.
 */
#include "recording_context.h"

#include <ostream>

namespace sysid::gui {

void RecordingContext::SelectPen(const Pen& pen) { ops_.emplace_back(std::in_place_type<SelectPenOp>, pen); }
void RecordingContext::MoveTo(Point to) { ops_.emplace_back(std::in_place_type<MoveToOp>, to); }
void RecordingContext::LineTo(Point to) { ops_.emplace_back(std::in_place_type<LineToOp>, to); }

void RecordingContext::FillRect(const Rect& rect, const Brush& brush) {
  ops_.emplace_back(std::in_place_type<FillRectOp>, rect, brush);
}

void RecordingContext::DrawText(std::string_view utf8_text, const Rect& rect, unsigned format) {
  // The text is copied into the operation, as the view may not outlive the call.
  ops_.emplace_back(std::in_place_type<DrawTextOp>, std::string(utf8_text), rect, format);
}

std::vector<DrawnLine> RecordingContext::Lines() const {
  std::vector<DrawnLine> lines;
  Pen pen = kDefaultPen;
  Point position;
  for (const DrawOp& op : ops_) {
    if (const auto* select = std::get_if<SelectPenOp>(&op)) {
      pen = select->pen;
    } else if (const auto* move = std::get_if<MoveToOp>(&op)) {
      position = move->to;
    } else if (const auto* line = std::get_if<LineToOp>(&op)) {
      // Moving to (1, 2), then drawing to (5, 2) and (5, 9), gives (1, 2)-(5, 2) and (5, 2)-(5,
      // 9). A line of zero length is listed too.
      lines.push_back({position, line->to, pen});
      position = line->to;
    }
  }
  return lines;
}

std::vector<DrawTextOp> RecordingContext::Texts() const {
  std::vector<DrawTextOp> texts;
  for (const DrawOp& op : ops_) {
    if (const auto* text = std::get_if<DrawTextOp>(&op)) texts.push_back(*text);
  }
  return texts;
}

std::ostream& operator<<(std::ostream& out, const DrawnLine& line) {
  return out << line.from << "-" << line.to << " " << line.pen;
}

std::ostream& operator<<(std::ostream& out, const DrawTextOp& op) {
  return out << "text \"" << op.text << "\" in " << op.rect << " format " << op.format;
}

std::ostream& operator<<(std::ostream& out, const DrawOp& op) {
  if (const auto* select = std::get_if<SelectPenOp>(&op)) return out << "pen " << select->pen;
  if (const auto* move = std::get_if<MoveToOp>(&op)) return out << "move to " << move->to;
  if (const auto* line = std::get_if<LineToOp>(&op)) return out << "line to " << line->to;
  if (const auto* fill = std::get_if<FillRectOp>(&op)) {
    const Rgb& c = fill->brush.color;
    return out << "fill " << fill->rect << " rgb(" << c.red << ", " << c.green << ", " << c.blue << ")";
  }
  // Only DrawTextOp is left here. A further alternative in DrawOp needs its own branch above, or
  // std::get throws.
  return out << std::get<DrawTextOp>(op);
}

}  // namespace sysid::gui
