// Writes the dialog programs' icon, as gui/common/app_icon.cpp draws it, to
// an SVG file on a 64 x 64 view box: the one vector source of the installed
// icons (the PNG sizes are rendered from it).
//   app_icon_svg FILE
#include <iostream>

#include <QPainter>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QSvgGenerator>

#include "app_icon.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: app_icon_svg FILE\n";
    return 2;
  }
  QSvgGenerator svg;
  svg.setFileName(QString::fromLocal8Bit(argv[1]));
  svg.setSize(QSize(64, 64));
  svg.setViewBox(QRectF(0, 0, 64, 64));
  svg.setTitle(QStringLiteral("Korvane and Lumisk"));
  svg.setDescription(QStringLiteral("A chart of criterion values on a blue tile"));
  QPainter painter;
  if (!painter.begin(&svg)) {
    std::cerr << "app_icon_svg: cannot write " << argv[1] << '\n';
    return 1;
  }
  painter.setRenderHint(QPainter::Antialiasing);
  sysid::gui::PaintApplicationIcon(painter);
  if (!painter.end()) {
    std::cerr << "app_icon_svg: cannot write " << argv[1] << '\n';
    return 1;
  }
  return 0;
}
