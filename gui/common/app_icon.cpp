#include "app_icon.h"

#include <iterator>

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>

namespace sysid::gui {
namespace {

// The curve on a grid of 64 x 64: a criterion falling with the order to its
// smallest value at the fifth point and rising after it.
constexpr QPointF kCurve[] = {{14, 16}, {22, 27}, {30, 36}, {38, 42}, {46, 45}, {54, 41}};
constexpr int kSmallest = 4;

}  // namespace

void PaintApplicationIcon(QPainter& painter) {
  // The tile.
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(31, 78, 121));
  painter.drawRoundedRect(QRectF(2, 2, 60, 60), 10, 10);

  // The axes, with arrow heads.
  QPen axis(QColor(235, 240, 245), 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(axis);
  painter.setBrush(Qt::NoBrush);
  QPainterPath axes;
  axes.moveTo(10, 10);
  axes.lineTo(10, 54);
  axes.lineTo(57, 54);
  painter.drawPath(axes);
  painter.drawLine(QPointF(10, 10), QPointF(7, 15));
  painter.drawLine(QPointF(10, 10), QPointF(13, 15));
  painter.drawLine(QPointF(57, 54), QPointF(52, 51));
  painter.drawLine(QPointF(57, 54), QPointF(52, 57));

  // The curve: dotted, then a dot on every value.
  QPen line(QColor(255, 214, 102), 2.0, Qt::DotLine, Qt::RoundCap);
  painter.setPen(line);
  painter.drawPolyline(kCurve, static_cast<int>(std::size(kCurve)));
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(230, 57, 70));
  for (const QPointF& point : kCurve) painter.drawEllipse(point, 3.5, 3.5);

  // The smallest value, ringed.
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor(255, 255, 255), 2.0));
  painter.drawEllipse(kCurve[kSmallest], 7, 7);
}

QPixmap ApplicationIconPixmap(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / 64.0, size / 64.0);
  PaintApplicationIcon(painter);
  return pixmap;
}

QIcon ApplicationIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(ApplicationIconPixmap(size));
  return icon;
}

}  // namespace sysid::gui
