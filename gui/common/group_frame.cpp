/*
 * Replaces the style's own group box painting with two offset rectangles and a title drawn over a
 * patch of window colour.
 */
#include "group_frame.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

namespace sysid::gui {

void GroupFrame::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  const QFontMetrics metrics(font());
  const int top = metrics.height() / 2;
  const int width = this->width();
  const int height = this->height();
  painter.setPen(palette().color(QPalette::Light));
  // An outline reaches one pixel past the given size: at width 100 the light columns are 1 and 99,
  // the dark ones 0 and 98.
  painter.drawRect(1, top + 1, width - 2, height - top - 2);
  painter.setPen(palette().color(QPalette::Dark));
  painter.drawRect(0, top, width - 2, height - top - 2);
  if (title().isEmpty()) return;
  const int indent = top;
  const QRect text(indent, 0, metrics.horizontalAdvance(title()) + 2, metrics.height());
  painter.fillRect(text, palette().color(QPalette::Window));
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(text.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, title());
}

}  // namespace sysid::gui
