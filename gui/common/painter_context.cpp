#include "painter_context.h"

#include <algorithm>
#include <cstdlib>

#include <QPainter>
#include <QString>

namespace sysid::gui {
namespace {

QColor ToQColor(Rgb c) { return QColor(c.red, c.green, c.blue); }

QRect ToQRect(const Rect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

Qt::PenStyle ToQtStyle(PenStyle style) {
  switch (style) {
    case PenStyle::kSolid: return Qt::SolidLine;
    case PenStyle::kDash: return Qt::DashLine;
    case PenStyle::kDot: return Qt::DotLine;
    case PenStyle::kDashDotDot: return Qt::DashDotDotLine;
  }
  return Qt::SolidLine;
}

QPen MakePen(const Pen& pen) {
  // A one-pixel line ends before its last pixel, so that a run of lines sets
  // every pixel once; wider pens have round ends.
  const Qt::PenCapStyle cap = pen.width > 1 ? Qt::RoundCap : Qt::FlatCap;
  return QPen(ToQColor(pen.color), pen.width, ToQtStyle(pen.style), cap, Qt::RoundJoin);
}

}  // namespace

PainterContext::PainterContext(QPainter& painter) : painter_(painter), pen_(MakePen(kDefaultPen)) {
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setBackgroundMode(Qt::TransparentMode);
  painter_.setBrush(Qt::NoBrush);
  painter_.setPen(pen_);
}

void PainterContext::SelectPen(const Pen& pen) {
  pen_ = MakePen(pen);
  dash_run_ = 0;
}

void PainterContext::MoveTo(Point to) { position_ = to; }

void PainterContext::LineTo(Point to) {
  const Point from = position_;
  position_ = to;
  if (from == to) {
    if (pen_.width() > 1) DrawDot(to);
    return;
  }
  if (pen_.style() != Qt::SolidLine) pen_.setDashOffset(dash_run_);
  painter_.setPen(pen_);
  painter_.drawLine(from.x, from.y, to.x, to.y);
  dash_run_ += std::max(std::abs(to.x - from.x), std::abs(to.y - from.y));
}

void PainterContext::DrawDot(Point centre) {
  // The pixels whose centres lie within half the pen's width of the centre's.
  const int reach = pen_.width() / 2;
  const int radius_squared_x4 = pen_.width() * pen_.width();  // (2 r)^2
  for (int dy = -reach; dy <= reach; ++dy) {
    int dx = reach;
    while (4 * (dx * dx + dy * dy) > radius_squared_x4) --dx;
    painter_.fillRect(centre.x - dx, centre.y + dy, 2 * dx + 1, 1, pen_.color());
  }
}

void PainterContext::FillRect(const Rect& rect, const Brush& brush) {
  painter_.fillRect(ToQRect(rect), ToQColor(brush.color));
}

void PainterContext::DrawText(std::string_view utf8_text, const Rect& rect, unsigned format) {
  int flags = Qt::AlignTop;  // vertical centring needs single-line text
  flags |= (format & kTextRight) != 0 ? Qt::AlignRight : Qt::AlignLeft;
  // Text is black whatever pen is selected.
  painter_.setPen(QPen(Qt::black));
  painter_.drawText(ToQRect(rect), flags,
                    QString::fromUtf8(utf8_text.data(), static_cast<qsizetype>(utf8_text.size())));
  painter_.setPen(pen_);
}

}  // namespace sysid::gui
