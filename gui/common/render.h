// File: render.h
//
// Rendering controls into PNG files without a window, for the dialogs' runs
// without a display, for tests and for a person to look at.
//
// Without a display Qt needs its offscreen platform: a program that renders
// without a window calls UseOffscreenPlatformUnlessSet() before it creates its
// QApplication.
//
//   UseOffscreenPlatformUnlessSet();
//   QApplication app(argc, argv);
//   StaticGraph chart(kLumiskChart);
//   chart.SetData(n, table, 3, 1);
//   if (!RenderToPng(chart, {645, 344}, "chart.png")) ... report the file ...

#ifndef SYSID_GUI_COMMON_RENDER_H_
#define SYSID_GUI_COMMON_RENDER_H_

#include <filesystem>
#include <span>

#include <QImage>
#include <QRect>
#include <QSize>

class QWidget;

namespace sysid::gui {

// Selects Qt's offscreen platform when QT_QPA_PLATFORM is not set.
void UseOffscreenPlatformUnlessSet();

// A control and the pixel rectangle it takes in a picture.
struct PlacedWidget {
  QWidget* widget;
  QRect pixels;
};

// A picture of `size` pixels in the dialog's background colour with every
// widget resized to its rectangle and painted there, in the order given.
QImage RenderWidgets(QSize size, std::span<const PlacedWidget> widgets);
// `widget` resized to `size` and painted alone.
QImage RenderWidget(QWidget& widget, QSize size);

// Writes `image` as a PNG file, whole (kit/text_file.h ReplaceFileWhole);
// false, the earlier file kept, when it cannot be written.
[[nodiscard]] bool SavePng(const QImage& image, const std::filesystem::path& file);
[[nodiscard]] bool RenderToPng(QWidget& widget, QSize size, const std::filesystem::path& file);
[[nodiscard]] bool RenderToPng(QSize size, std::span<const PlacedWidget> widgets,
                               const std::filesystem::path& file);

}  // namespace sysid::gui

#endif  // SYSID_GUI_COMMON_RENDER_H_
