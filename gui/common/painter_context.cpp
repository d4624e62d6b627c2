#include "painter_context.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QString>
#include <QStringList>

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

// Where fitted text goes: `rows` lines a column, each line `pitch` below the
// one before, the columns starting at `column_left` (from the rectangle's left).
struct FittedLayout {
  int pixel_size = 0;
  int pitch = 0;
  int rows = 0;
  std::vector<int> column_left;
};

// The columns of `lines` in `font`, `rows` lines each, when they fit into
// `width` side by side with the width of two blanks between them.
std::optional<std::vector<int>> ColumnsWithin(const QStringList& lines, const QFont& font, int rows,
                                              int width) {
  const QFontMetrics metrics(font);
  const int gap = metrics.horizontalAdvance(QStringLiteral("  "));
  std::vector<int> left;
  int x = 0;
  for (qsizetype first = 0; first < lines.size(); first += rows) {
    if (first > 0) x += gap;
    left.push_back(x);
    int widest = 0;
    for (qsizetype i = first; i < std::min(first + rows, lines.size()); ++i) {
      widest = std::max(widest, metrics.horizontalAdvance(lines[i]));
    }
    x += widest;
    if (x > width) return std::nullopt;
  }
  return left;
}

// The largest font size, and with it the fewest columns, at which `lines` fit
// into `area`; the smallest size in one column when none does.
FittedLayout FitLines(const QStringList& lines, const QFont& base, QSize area) {
  const qsizetype count = lines.size();
  const int base_size = QFontInfo(base).pixelSize();
  for (int size = base_size; size >= kMinFittedTextPixels; --size) {
    QFont font = base;
    font.setPixelSize(size);
    const int pitch = QFontMetrics(font).lineSpacing();
    for (qsizetype columns = 1; columns <= count; ++columns) {
      const int rows = static_cast<int>((count + columns - 1) / columns);
      if (static_cast<long long>(rows) * pitch > area.height()) continue;
      // More columns would only be wider: a smaller font is next.
      if (auto left = ColumnsWithin(lines, font, rows, area.width())) return {size, pitch, rows, *left};
      break;
    }
  }
  QFont smallest = base;
  smallest.setPixelSize(std::min(base_size, kMinFittedTextPixels));
  return {smallest.pixelSize(), QFontMetrics(smallest).lineSpacing(), static_cast<int>(count), {0}};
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
  const QString text = QString::fromUtf8(utf8_text.data(), static_cast<qsizetype>(utf8_text.size()));
  if ((format & kTextFit) != 0) {
    DrawFittedText(text, ToQRect(rect));
    return;
  }
  int flags = Qt::AlignTop;  // vertical centring needs single-line text
  flags |= (format & kTextRight) != 0 ? Qt::AlignRight : Qt::AlignLeft;
  // Text is black whatever pen is selected.
  painter_.setPen(QPen(Qt::black));
  painter_.drawText(ToQRect(rect), flags, text);
  painter_.setPen(pen_);
}

void PainterContext::DrawFittedText(const QString& text, const QRect& rect) {
  QStringList lines = text.split(u'\n');
  // A closing line end starts no line of its own.
  while (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  if (lines.isEmpty()) return;
  const QFont base = painter_.font();
  const FittedLayout layout = FitLines(lines, base, rect.size());
  QFont font = base;
  font.setPixelSize(layout.pixel_size);
  painter_.setFont(font);
  painter_.setPen(QPen(Qt::black));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const int column = static_cast<int>(i / layout.rows);
    const int row = static_cast<int>(i % layout.rows);
    const QRect line(rect.left() + layout.column_left[column], rect.top() + row * layout.pitch,
                     rect.width() - layout.column_left[column], layout.pitch);
    painter_.drawText(line, Qt::AlignLeft | Qt::AlignTop, lines[i]);
  }
  painter_.setFont(base);
  painter_.setPen(pen_);
}

}  // namespace sysid::gui
