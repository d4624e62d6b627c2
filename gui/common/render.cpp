/*
 * Paints widgets into an image in memory and saves it as a PNG. A single widget is treated as a
 * list of one placed at (0, 0), so both forms of RenderToPng share the painting in RenderWidgets
 * and the writing in SavePng.
 */
#include "render.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QPainter>
#include <QPalette>
#include <QString>
#include <QWidget>

#include <string_view>

#include "text_file.h"

namespace sysid::gui {

void UseOffscreenPlatformUnlessSet() {
  // A variable that is set but empty counts as not set.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

QImage RenderWidgets(QSize size, std::span<const PlacedWidget> widgets) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(QApplication::palette().color(QPalette::Window));
  QPainter painter(&image);
  for (const PlacedWidget& placed : widgets) {
    placed.widget->resize(placed.pixels.size());
    // DrawChildren alone leaves out the widget's window background, so the fill above shows
    // wherever the widget paints nothing.
    placed.widget->render(&painter, placed.pixels.topLeft(), QRegion(), QWidget::DrawChildren);
  }
  return image;
}

QImage RenderWidget(QWidget& widget, QSize size) {
  const PlacedWidget alone[] = {{&widget, QRect(QPoint(0, 0), size)}};
  return RenderWidgets(size, alone);
}

bool SavePng(const QImage& image, const std::filesystem::path& file) {
  // Encoded in memory and written whole: a full disk or a kill leaves the
  // earlier picture, and a link at `file` is replaced, not followed.
  QByteArray png;
  QBuffer buffer(&png);
  // A failed encoding returns here, before the file is touched.
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return false;
  return ReplaceFileWhole(file, std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
}

bool RenderToPng(QWidget& widget, QSize size, const std::filesystem::path& file) {
  return SavePng(RenderWidget(widget, size), file);
}

bool RenderToPng(QSize size, std::span<const PlacedWidget> widgets, const std::filesystem::path& file) {
  return SavePng(RenderWidgets(size, widgets), file);
}

}  // namespace sysid::gui
