// File: painter_context.h
//
// The device context of a paint, drawn with a QPainter.

#ifndef SYSID_GUI_COMMON_PAINTER_CONTEXT_H_
#define SYSID_GUI_COMMON_PAINTER_CONTEXT_H_

#include <QPen>

class QRect;
class QString;

#include "device_context.h"

class QPainter;

namespace sysid::gui {

// Draws on `painter`, which must stay active while the context is used. The
// painter's font is the text font; its pen, brush and background settings are
// set to the context's defaults at construction.
class PainterContext : public DeviceContext {
 public:
  explicit PainterContext(QPainter& painter);

  void SelectPen(const Pen& pen) override;
  void MoveTo(Point to) override;
  void LineTo(Point to) override;
  void FillRect(const Rect& rect, const Brush& brush) override;
  void DrawText(std::string_view utf8_text, const Rect& rect, unsigned format) override;

 private:
  void DrawDot(Point centre);
  void DrawFittedText(const QString& text, const QRect& rect);

  QPainter& painter_;
  QPen pen_;
  Point position_;
  int dash_run_ = 0;  // pixels of the selected pen's pattern drawn so far
};

}  // namespace sysid::gui

#endif  // SYSID_GUI_COMMON_PAINTER_CONTEXT_H_
