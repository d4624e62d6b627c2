// File: static_graph.h
//
// StaticGraph: the result areas of the dialogs. A control that paints itself
// either as a block of text (text mode) or as a line chart of integer series
// (chart mode), in one of two styles, a ChartVariant: kLumiskChart draws up to
// three output curves with a legend, kKorvaneChart draws the AIC curve.
//
// Ownership of the chart table. A table is a ChartTable, a shared pointer to
// constant ints, `count` rows of `series` values, row-major. SetData keeps the
// caller's table without copying it, and the control holds it until SetData
// hands it another one or the control is destroyed; a ChartTable that nobody
// else holds is released with the control. The caller keeps a ChartTable of
// its own for as long as it needs the table, and replaces or drops it when it
// likes: that releases only the caller's hold, never the control's, and each
// table is freed exactly once, by whichever of the two lets go last. So Lumisk
// keeps the table of its run while the chart shows the table of a
// double-click, and replacing either of them is one assignment.
//
//   auto table = std::make_shared<int[]>(3 * n);   // zero-filled
//   ... fill table[k * 3 + column] ...
//   chart.SetData(n, table, 3, 1);                 // the chart shares it
//   chart.Redraw();
//
// The table must hold count x series values and stay unchanged while the
// control holds it (the control sees it as const; the caller fills a table
// before handing it over).

#ifndef SYSID_GUI_COMMON_STATIC_GRAPH_H_
#define SYSID_GUI_COMMON_STATIC_GRAPH_H_

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <QFrame>

#include "device_context.h"

namespace sysid::gui {

using ChartTable = std::shared_ptr<const int[]>;

// A new table holding a copy of `values`.
[[nodiscard]] ChartTable ChartTableOf(std::span<const int> values);

enum class CurveStyle {
  // Every series a line in its own pen; the first three with a legend.
  kSeriesWithLegend,
  // Column 0 only: a red dot on every point, joined by a dotted black line.
  kAicCurve,
};

// What tells the two dialogs' charts apart. W is the client width.
struct ChartVariant {
  Point text_origin;           // top-left corner of the text in text mode
  int title_left_from_centre;  // the title's rectangle starts at x = W/2 + this
  const char* title;           // UTF-8
  CurveStyle curve_style;
  int value_divisor;  // a table value v is plotted v / value_divisor above the time axis
};

inline constexpr ChartVariant kLumiskChart{
    {1, 0}, -125, "随模型阶次递增的输出值辨识曲线", CurveStyle::kSeriesWithLegend, 1};
inline constexpr ChartVariant kKorvaneChart{
    {5, 5}, -105, "随模型阶次递增的AIC值变化曲线", CurveStyle::kAicCurve, 20000};

class StaticGraph : public QFrame {
 public:
  static constexpr int kNoMode = -1;   // a new control: paints only its background
  static constexpr int kTextMode = 0;  // modes 1 and 2 both draw the chart

  // A control in neither mode, without a table, count 0. Its text font is the
  // dialog font; it has no frame of its own (setFrameStyle gives it one, and
  // the client area is then the part inside the frame). Mouse clicks pass
  // through it to the control beneath, the dialog.
  explicit StaticGraph(const ChartVariant& variant, QWidget* parent = nullptr);

  // Stores the four values and draws nothing by itself. The control lets go
  // of the table it held before, which is freed only if nobody else holds it.
  void SetData(int count, ChartTable data, int series, int mode);
  // Text mode with a copy of `utf8_text`; one line per "\n", never wrapped.
  // Lines that do not fit under one another in the pane are shown in columns
  // side by side and, if need be, in a smaller font (kTextFit), so that every
  // line stays readable within the pane.
  void SetText(std::string_view utf8_text);
  // Erases the background and repaints at once (when the control is shown).
  void Redraw();

  int count() const { return count_; }
  const ChartTable& data() const { return data_; }
  int series() const { return series_; }
  int mode() const { return mode_; }
  const std::string& text() const { return text_; }
  const ChartVariant& variant() const { return variant_; }
  // W x H, the client area in pixels.
  QSize ClientSize() const { return contentsRect().size(); }

  // What the control does on the erase-background and the paint message, in
  // client coordinates; paintEvent calls both in this order.
  void EraseBackground(DeviceContext& dc) const;
  void Paint(DeviceContext& dc) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void PaintChart(DeviceContext& dc, int width, int height) const;

  ChartVariant variant_;
  int count_ = 0;
  ChartTable data_;
  int series_ = 0;
  int mode_ = kNoMode;
  std::string text_;
};

}  // namespace sysid::gui

#endif  // SYSID_GUI_COMMON_STATIC_GRAPH_H_
