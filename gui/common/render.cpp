#include "render.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QString>
#include <QWidget>

namespace sysid::gui {

void UseOffscreenPlatformUnlessSet() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

QImage RenderWidgets(QSize size, std::span<const PlacedWidget> widgets) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(QApplication::palette().color(QPalette::Window));
  QPainter painter(&image);
  for (const PlacedWidget& placed : widgets) {
    placed.widget->resize(placed.pixels.size());
    placed.widget->render(&painter, placed.pixels.topLeft(), QRegion(), QWidget::DrawChildren);
  }
  return image;
}

QImage RenderWidget(QWidget& widget, QSize size) {
  const PlacedWidget alone[] = {{&widget, QRect(QPoint(0, 0), size)}};
  return RenderWidgets(size, alone);
}

bool SavePng(const QImage& image, const std::filesystem::path& file) {
  return image.save(QString::fromStdString(file.string()), "PNG");
}

bool RenderToPng(QWidget& widget, QSize size, const std::filesystem::path& file) {
  return SavePng(RenderWidget(widget, size), file);
}

bool RenderToPng(QSize size, std::span<const PlacedWidget> widgets, const std::filesystem::path& file) {
  return SavePng(RenderWidgets(size, widgets), file);
}

}  // namespace sysid::gui
