#include "static_graph.h"

#include <algorithm>
#include <climits>
#include <utility>

#include <QPainter>

#include "dialog_units.h"
#include "painter_context.h"
#include "text.h"

namespace sysid::gui {
namespace {

struct SeriesLegend {
  Pen pen;
  const char* legend;  // UTF-8
};

// Lumisk's curves: actual output, CAR fit, CARMA fit.
constexpr SeriesLegend kLegendSeries[] = {
    {{PenStyle::kDash, 1, {255, 0, 0}}, "实际输出"},
    {{PenStyle::kDashDotDot, 1, {0, 128, 0}}, "CAR输出"},
    {{PenStyle::kDot, 1, {0, 0, 255}}, "CARMA"},
};
constexpr int kLegendSeriesCount = 3;

// Korvane's AIC curve.
constexpr Pen kAicDotPen{PenStyle::kSolid, 5, {255, 0, 0}};
constexpr Pen kAicLinePen{PenStyle::kDot, 1, {0, 0, 0}};

void Line(DeviceContext& dc, Point from, Point to) {
  dc.MoveTo(from);
  dc.LineTo(to);
}

// Where the curves go: h is the height of the time axis, step the distance
// between two samples.
class CurvePlot {
 public:
  CurvePlot(int width, int height, int count, const int* data, int series, int value_divisor)
      : h_(height / 2), data_(data), series_(series), value_divisor_(value_divisor),
        step_(std::max((width - 40) / count, 1)) {
    // A curve stops at the first point whose preceding x lies beyond the
    // end of the time axis.
    while (drawn_ < count && 20 + drawn_ * step_ <= width - 20) ++drawn_;
  }

  int step() const { return step_; }
  int drawn() const { return drawn_; }  // points of a curve that are drawn

  // Sample j of series k.
  Point At(int j, int k) const {
    const int value = data_[j * series_ + k] / value_divisor_;
    // A value far beyond the chart still gives a coordinate.
    const long long y = static_cast<long long>(h_) - value;
    return {20 + (j + 1) * step_, static_cast<int>(std::clamp<long long>(y, INT_MIN, INT_MAX))};
  }

  void DrawCurve(DeviceContext& dc, int k) const {
    dc.MoveTo(At(0, k));
    for (int j = 0; j < drawn_; ++j) dc.LineTo(At(j, k));
  }

 private:
  int h_;
  const int* data_;
  int series_;
  int value_divisor_;
  int step_;
  int drawn_ = 0;
};

void DrawSeriesWithLegend(DeviceContext& dc, const CurvePlot& plot, int width, int series) {
  for (int k = 0; k < series; ++k) {
    const Rect legend{width - 75, 20 * k + 5, width - 5, 20 * k + 30};
    // A series beyond the legend keeps the pen of the one before it.
    if (k < kLegendSeriesCount) {
      dc.SelectPen(kLegendSeries[k].pen);
      dc.DrawText(kLegendSeries[k].legend, legend, kTextRight);
      Line(dc, {width - 74, 20 * k + 15}, {width - 65, 20 * k + 15});
    }
    plot.DrawCurve(dc, k);
  }
}

void DrawAicCurve(DeviceContext& dc, const CurvePlot& plot) {
  dc.SelectPen(kAicDotPen);
  for (int j = 0; j < plot.drawn(); ++j) Line(dc, plot.At(j, 0), plot.At(j, 0));
  dc.SelectPen(kAicLinePen);
  plot.DrawCurve(dc, 0);
}

}  // namespace

ChartTable ChartTableOf(std::span<const int> values) {
  auto table = std::make_shared<int[]>(values.size());
  std::copy(values.begin(), values.end(), table.get());
  return table;
}

StaticGraph::StaticGraph(const ChartVariant& variant, QWidget* parent)
    : QFrame(parent), variant_(variant) {
  setFont(DialogFont());
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StaticGraph::SetData(int count, ChartTable data, int series, int mode) {
  count_ = count;
  data_ = std::move(data);
  series_ = series;
  mode_ = mode;
}

void StaticGraph::SetText(std::string_view utf8_text) {
  mode_ = kTextMode;
  text_ = std::string(utf8_text);
}

void StaticGraph::Redraw() { repaint(); }

void StaticGraph::EraseBackground(DeviceContext& dc) const {
  const QSize client = ClientSize();
  dc.FillRect({0, 0, client.width() - 1, client.height() - 1}, dc.SelectedBrush());
}

void StaticGraph::Paint(DeviceContext& dc) const {
  const QSize client = ClientSize();
  const int width = client.width();
  const int height = client.height();
  if (mode_ == kTextMode) {
    // The estimates of a high order take more lines than the pane has room
    // for: they go into columns, or a smaller font, rather than below its edge.
    dc.DrawText(text_, {variant_.text_origin.x, variant_.text_origin.y, width, height},
                kTextTopLeft | kTextFit);
  } else if (mode_ == 1 || mode_ == 2) {
    PaintChart(dc, width, height);
  }
}

void StaticGraph::PaintChart(DeviceContext& dc, int width, int height) const {
  const int h = height / 2;

  dc.MoveTo({0, 0});
  dc.LineTo({width, 0});
  dc.LineTo({width, height});
  dc.LineTo({0, height});
  dc.LineTo({0, 0});

  // Time axis with its arrow head at the right.
  Line(dc, {20, h}, {width - 20, h});
  Line(dc, {width - 20, h}, {width - 25, h - 5});
  Line(dc, {width - 20, h}, {width - 25, h + 5});
  // Value axis with its arrow head at the top.
  Line(dc, {20, height - 20}, {20, 20});
  Line(dc, {20, 20}, {15, 25});
  Line(dc, {20, 20}, {25, 25});

  dc.DrawText(variant_.title, {width / 2 + variant_.title_left_from_centre, 5, width / 2 + 125, 25},
              kTextVCenter);

  // Value ticks every 50 pixels above and below the time axis, labelled
  // with their offset from it.
  for (int i = -2; i <= 2; ++i) {
    const int y = h - 50 * i;
    Line(dc, {18, y}, {20, y});
    const Rect label = i == 0 ? Rect{5, y - 5, 30, y + 10} : Rect{25, y - 5, 60, y + 10};
    dc.DrawText(StrFormat("%d", 50 * i), label, kTextTopLeft);
  }

  if (count_ <= 0) return;
  const CurvePlot plot(width, height, count_, data_.get(), series_, variant_.value_divisor);
  // Time ticks at every tenth of the samples, labelled with the sample number.
  for (int t = 1; t <= 10; ++t) {
    const int off = ((t * count_) / 10) * plot.step();
    Line(dc, {20 + off, h}, {20 + off, h - 2});
    dc.DrawText(StrFormat("%d", off / plot.step()), {5 + off, h + 2, 35 + off, h + 20}, kTextTopLeft);
  }

  if (data_ == nullptr || series_ <= 0) return;
  switch (variant_.curve_style) {
    case CurveStyle::kSeriesWithLegend: DrawSeriesWithLegend(dc, plot, width, series_); break;
    case CurveStyle::kAicCurve: DrawAicCurve(dc, plot); break;
  }
}

void StaticGraph::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  drawFrame(&painter);
  const QRect client = contentsRect();
  painter.setClipRect(client);
  painter.translate(client.topLeft());
  PainterContext dc(painter);
  EraseBackground(dc);
  Paint(dc);
}

}  // namespace sysid::gui
