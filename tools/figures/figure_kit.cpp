#include "figure_kit.h"

#include <QAreaSeries>
#include <QBuffer>
#include <QByteArray>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChartView>
#include <QFont>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QRegularExpression>
#include <QXYSeries>
#include <QScatterSeries>
#include <QSvgGenerator>
#include <QValueAxis>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>

#include "text_file.h"

namespace sysid::figures {
QColor ParameterColor(int index) {
  // Ten colours that stay apart for readers with the common colour-vision
  // deficiencies, in a fixed order: a1 (or a) is always blue, b1 orange, ...
  static constexpr std::array<QRgb, 10> kColours = {
      0x1f77b4, 0xff7f0e, 0x2ca02c, 0xd62728, 0x9467bd,
      0x8c564b, 0xe377c2, 0x17becf, 0xbcbd22, 0x7f7f7f};
  const auto i = static_cast<std::size_t>(index < 0 ? 0 : index) % kColours.size();
  return QColor::fromRgb(kColours[i]);
}

QColor MarkColor() { return QColor::fromRgb(0x333333); }

std::unique_ptr<QChart> NewChart(const QString& title) {
  auto chart = std::make_unique<QChart>();
  chart->setTheme(QChart::ChartThemeLight);
  chart->setAnimationOptions(QChart::NoAnimation);
  QFont title_font = chart->titleFont();
  title_font.setPixelSize(17);
  title_font.setBold(true);
  chart->setTitleFont(title_font);
  chart->setTitle(title);
  chart->legend()->setAlignment(Qt::AlignRight);
  // Each entry drawn like its series: a solid or dashed line, a bar, a mark.
  chart->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
  chart->legend()->setShowToolTips(false);
  QFont legend_font = chart->legend()->font();
  legend_font.setPixelSize(13);
  chart->legend()->setFont(legend_font);
  chart->setMargins(QMargins(12, 8, 12, 8));
  return chart;
}

void AddLine(QChart& chart, const QString& name, const QList<QPointF>& points, QColor colour,
             LineRole role, bool show_points) {
  auto* series = new QLineSeries;
  series->setName(name);
  series->append(points);
  QPen pen(role == LineRole::kMark ? MarkColor() : colour);
  pen.setWidthF(role == LineRole::kEstimate ? 2.0 : 1.8);
  pen.setStyle(role == LineRole::kEstimate ? Qt::SolidLine
               : role == LineRole::kTruth  ? Qt::DashLine
                                           : Qt::DotLine);
  series->setPen(pen);
  series->setPointsVisible(show_points);
  chart.addSeries(series);
}

void AddMarks(QChart& chart, const QString& name, const QList<QPointF>& points) {
  auto* series = new QScatterSeries;
  series->setName(name);
  series->append(points);
  series->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
  series->setMarkerSize(13);
  series->setColor(Qt::transparent);
  QPen pen(MarkColor());
  pen.setWidthF(2.5);
  series->setPen(pen);
  series->setBorderColor(MarkColor());
  chart.addSeries(series);
}

void AddBand(QChart& chart, const QString& name, const QList<QPointF>& lower,
             const QList<QPointF>& upper, QColor colour) {
  // The band owns its edges (a QAreaSeries does not take them over).
  auto* band = new QAreaSeries;
  auto* lower_line = new QLineSeries(band);
  lower_line->append(lower);
  auto* upper_line = new QLineSeries(band);
  upper_line->append(upper);
  band->setUpperSeries(upper_line);
  band->setLowerSeries(lower_line);
  band->setName(name);
  QColor fill = colour;
  fill.setAlphaF(0.18);
  band->setBrush(fill);
  QPen edge(colour);
  edge.setWidthF(0.8);
  band->setPen(edge);
  chart.addSeries(band);
  // The legend shows the band as a filled square.
  for (QLegendMarker* marker : chart.legend()->markers(band)) {
    marker->setShape(QLegend::MarkerShapeRectangle);
    marker->setBrush(fill);
    marker->setPen(edge);
  }
}

namespace {

// Every point a series draws: a line's points, or both edges of a band.
QList<QPointF> DrawnPoints(const QAbstractSeries* series) {
  if (const auto* xy = qobject_cast<const QXYSeries*>(series)) return xy->points();
  QList<QPointF> points;
  if (const auto* band = qobject_cast<const QAreaSeries*>(series)) {
    for (const QLineSeries* edge : {band->upperSeries(), band->lowerSeries()}) {
      if (edge != nullptr) points.append(edge->points());
    }
  }
  return points;
}

}  // namespace

AxisRange YRangeFrom(const QChart& chart, double from_x) {
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  for (const QAbstractSeries* series : chart.series()) {
    for (const QPointF& p : DrawnPoints(series)) {
      if (p.x() < from_x || !std::isfinite(p.y())) continue;
      low = std::min(low, p.y());
      high = std::max(high, p.y());
    }
  }
  if (!(low <= high)) return {};
  const double pad = high > low ? 0.08 * (high - low) : std::max(0.1, 0.1 * std::abs(high));
  return {low - pad, high + pad};
}

void SetValueAxes(QChart& chart, const QString& x_title, const QString& y_title,
                  const AxisRange* y, bool log_x, bool log_y) {
  const auto new_axis = [](bool log) -> QAbstractAxis* {
    if (log) {
      auto* axis = new QLogValueAxis;
      axis->setBase(10.0);
      axis->setLabelFormat("%g");
      axis->setMinorTickCount(8);
      return axis;
    }
    auto* axis = new QValueAxis;
    axis->setLabelFormat("%g");
    return axis;
  };
  QAbstractAxis* x_axis = new_axis(log_x);
  QAbstractAxis* y_axis = new_axis(log_y);
  x_axis->setTitleText(x_title);
  y_axis->setTitleText(y_title);
  for (QAbstractAxis* axis : {x_axis, y_axis}) {
    QFont font = axis->titleFont();
    font.setPixelSize(14);
    axis->setTitleFont(font);
  }
  chart.addAxis(x_axis, Qt::AlignBottom);
  chart.addAxis(y_axis, Qt::AlignLeft);
  for (QAbstractSeries* series : chart.series()) {
    series->attachAxis(x_axis);
    series->attachAxis(y_axis);
  }
  // Both ranges cover every series (an axis on its own would follow only
  // the first one attached).
  double x_low = std::numeric_limits<double>::infinity(), x_high = -x_low;
  double y_low = x_low, y_high = -x_low;  // the y values themselves, for a log axis
  for (const QAbstractSeries* series : chart.series()) {
    for (const QPointF& p : DrawnPoints(series)) {
      x_low = std::min(x_low, p.x());
      x_high = std::max(x_high, p.x());
      if (std::isfinite(p.y()) && p.y() > 0) {
        y_low = std::min(y_low, p.y());
        y_high = std::max(y_high, p.y());
      }
    }
  }
  if (x_low < x_high) {
    // A logarithmic axis starts at a whole decade, so that its lowest decade
    // is labelled (a hair below it: the axis labels from the first power of
    // ten it holds, and 10^-2 rounds above 0.01).
    x_axis->setRange(log_x && x_low > 0 ? std::pow(10.0, std::floor(std::log10(x_low))) * (1.0 - 1e-9) : x_low,
                     x_high);
  }
  if (log_y) {
    // A logarithmic axis pads by a factor, and covers whole decades.
    if (y_low <= y_high) {
      y_axis->setRange(std::pow(10.0, std::floor(std::log10(y_low))) * (1.0 - 1e-9),
                       std::pow(10.0, std::ceil(std::log10(y_high * 1.0001))));
    }
  } else {
    const AxisRange y_range =
        y != nullptr ? *y : YRangeFrom(chart, -std::numeric_limits<double>::infinity());
    y_axis->setRange(y_range.low, y_range.high);
  }
  for (QAbstractAxis* axis : {x_axis, y_axis}) {
    if (auto* linear = qobject_cast<QValueAxis*>(axis)) linear->applyNiceNumbers();
  }
}

std::unique_ptr<QChart> NewBarChart(const QString& title, const QStringList& categories,
                                    const std::vector<BarGroup>& groups, const QString& y_title,
                                    const QString& x_title, const AxisRange* y) {
  std::unique_ptr<QChart> chart = NewChart(title);
  auto* series = new QBarSeries;
  int estimate_index = 0;
  for (const BarGroup& group : groups) {
    auto* set = new QBarSet(group.name);
    for (double v : group.values) set->append(v);
    if (group.truth) {
      set->setColor(QColor::fromRgb(0xf4f4f4));
      QPen pen(MarkColor());
      pen.setStyle(Qt::DashLine);
      pen.setWidthF(1.6);
      set->setPen(pen);
    } else {
      set->setColor(ParameterColor(estimate_index++));
      set->setBorderColor(ParameterColor(estimate_index - 1).darker(130));
    }
    series->append(set);
  }
  constexpr double kBarWidth = 0.85;
  series->setBarWidth(kBarWidth);
  chart->addSeries(series);
  chart->legend()->setMarkerShape(QLegend::MarkerShapeRectangle);
  auto* x_axis = new QBarCategoryAxis;
  x_axis->append(categories);
  x_axis->setTitleText(x_title);
  auto* y_axis = new QValueAxis;
  y_axis->setTitleText(y_title);
  y_axis->setLabelFormat("%g");
  chart->addAxis(x_axis, Qt::AlignBottom);
  chart->addAxis(y_axis, Qt::AlignLeft);
  series->attachAxis(x_axis);
  series->attachAxis(y_axis);
  double low = 0.0, high = 0.0;
  for (const BarGroup& group : groups) {
    for (std::size_t c = 0; c < group.values.size(); ++c) {
      const double v = group.values[c];
      if (!std::isfinite(v)) continue;
      const double half = c < group.two_sigma.size() && std::isfinite(group.two_sigma[c]) ? group.two_sigma[c] : 0.0;
      low = std::min(low, v - half);
      high = std::max(high, v + half);
    }
  }
  // The error bars: bar `g` of the G in a category's group spans
  // c - w/2 + g w/G .. c - w/2 + (g + 1) w/G on the category axis (c the
  // category's index, w the bar width), as Qt Charts lays out a bar series.
  const double group_count = double(groups.size());
  bool named = false;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const BarGroup& group = groups[g];
    for (std::size_t c = 0; c < group.values.size() && c < group.two_sigma.size(); ++c) {
      const double v = group.values[c], half = group.two_sigma[c];
      if (!std::isfinite(v) || !std::isfinite(half)) continue;
      const double x = double(c) - kBarWidth / 2 + (double(g) + 0.5) * kBarWidth / group_count;
      const double cap = std::min(0.12, 0.3 * kBarWidth / group_count);
      auto* bar = new QLineSeries;
      bar->setName(kTwoSigmaName);
      // One stroke: the lower cap, up the middle, the upper cap.
      bar->append({{x - cap, v - half}, {x + cap, v - half}, {x, v - half}, {x, v + half},
                   {x - cap, v + half}, {x + cap, v + half}});
      QPen pen(MarkColor());
      pen.setWidthF(1.6);
      bar->setPen(pen);
      chart->addSeries(bar);
      bar->attachAxis(x_axis);
      bar->attachAxis(y_axis);
      for (QLegendMarker* marker : chart->legend()->markers(bar)) {
        marker->setVisible(!named);
        marker->setShape(QLegend::MarkerShapeFromSeries);
      }
      named = true;
    }
  }
  const double pad = 0.08 * std::max(high - low, 1e-3);
  if (y != nullptr) {
    y_axis->setRange(y->low, y->high);
  } else {
    y_axis->setRange(low < 0 ? low - pad : 0.0, high > 0 ? high + pad : 0.0);
    y_axis->applyNiceNumbers();
  }
  return chart;
}

namespace {
constexpr const char* kPointLabels = "sysidPointLabels";
}  // namespace

void SetPointLabels(QAbstractSeries& series, const QStringList& labels) {
  series.setProperty(kPointLabels, labels);
}

QStringList PointLabels(const QAbstractSeries& series) { return series.property(kPointLabels).toStringList(); }

void ClipToPlotArea(QByteArray& svg, const QRectF& plot_area) {
  if (svg.isEmpty() || plot_area.isEmpty()) return;
  // The series are drawn in groups translated to the plot area's corner;
  // Qt's SVG writer drops the painter's clip, so each such group gets the
  // plot area as its clip path, in its own coordinates.
  const QByteArray id = "plot-area";
  const QByteArray clip = "<clipPath id=\"" + id + "\"><rect x=\"0\" y=\"0\" width=\"" +
                          QByteArray::number(plot_area.width(), 'g', 9) + "\" height=\"" +
                          QByteArray::number(plot_area.height(), 'g', 9) + "\"/></clipPath>\n";
  const qsizetype defs = svg.indexOf("<defs>");
  if (defs < 0) return;
  static const QRegularExpression translated(
      R"re(<g ([^>]*)transform="matrix\(1,0,0,1,([-0-9.e]+),([-0-9.e]+)\)")re");
  QByteArray out;
  out.reserve(svg.size() + 4096);
  const QString text = QString::fromUtf8(svg);
  qsizetype from = 0;
  for (auto it = translated.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    const bool at_corner = std::abs(m.captured(2).toDouble() - plot_area.left()) < 0.5 &&
                           std::abs(m.captured(3).toDouble() - plot_area.top()) < 0.5;
    if (!at_corner) continue;
    out += text.mid(from, m.capturedStart(0) - from).toUtf8();
    out += "<g clip-path=\"url(#" + id + ")\" ";
    from = m.capturedStart(0) + 3;  // after "<g "
  }
  out += text.mid(from).toUtf8();
  const qsizetype new_defs = out.indexOf("<defs>");
  out.insert(new_defs + 6, "\n" + clip);
  svg = out;
}

QPainterPath HattedTextPath(const QString& text, const QFont& font, QPointF baseline) {
  // The letters without their hats, and the index of each hatted letter.
  QString letters;
  std::vector<qsizetype> hatted;
  for (const QChar ch : text) {
    if (ch == kCombiningCircumflex && !letters.isEmpty()) {
      hatted.push_back(letters.size() - 1);
    } else {
      letters += ch;
    }
  }
  QPainterPath path;
  path.addText(baseline, font, letters);
  const QFontMetricsF metrics(font);
  QPainterPathStroker stroker;
  stroker.setWidth(std::max(1.0, 0.085 * metrics.height()));
  stroker.setCapStyle(Qt::FlatCap);
  for (const qsizetype i : hatted) {
    // A chevron over the letter's ink, a little above its top.
    const double left = baseline.x() + metrics.horizontalAdvance(letters.left(i));
    const QRectF ink = metrics.boundingRect(letters[i]).translated(left, baseline.y());
    const double gap = 0.08 * metrics.height(), rise = 0.16 * metrics.height();
    QPainterPath hat;
    hat.moveTo(ink.left() + 0.15 * ink.width(), ink.top() - gap);
    hat.lineTo(ink.center().x(), ink.top() - gap - rise);
    hat.lineTo(ink.right() - 0.15 * ink.width(), ink.top() - gap);
    path.addPath(stroker.createStroke(hat));
  }
  path.setFillRule(Qt::WindingFill);
  return path;
}

namespace {

// Qt draws rotated text without its combining marks, so a vertical axis
// title with a hat (θ̂) would lose it in the PNG: such a title is drawn as
// outlines (HattedTextPath) over Qt's own text, which is made transparent.
// Returns the outlines' items; `restore` gives the titles their brushes back.
std::vector<std::unique_ptr<QGraphicsPathItem>> OutlineHattedTitles(QChart& chart,
                                                                    std::vector<std::function<void()>>& restore) {
  std::vector<std::unique_ptr<QGraphicsPathItem>> outlines;
  QGraphicsScene* scene = chart.scene();
  if (scene == nullptr) return outlines;
  for (QAbstractAxis* axis : chart.axes(Qt::Vertical)) {
    const QString title = axis->titleText();
    if (!axis->isTitleVisible() || !title.contains(kCombiningCircumflex)) continue;
    for (QGraphicsItem* item : scene->items()) {
      auto* text = dynamic_cast<QGraphicsTextItem*>(item);
      if (text == nullptr || text->toPlainText() != title || !text->isVisible()) continue;
      const QTextBlock block = text->document()->firstBlock();
      const QTextLayout* layout = block.layout();
      if (layout == nullptr || layout->lineCount() == 0) continue;
      const QTextLine line = layout->lineAt(0);
      const QPointF baseline = layout->position() + QPointF(line.x(), line.y() + line.ascent());
      auto outline = std::make_unique<QGraphicsPathItem>(HattedTextPath(title, axis->titleFont(), baseline));
      const QBrush brush = axis->titleBrush();
      outline->setBrush(brush);
      outline->setPen(Qt::NoPen);
      outline->setTransform(text->sceneTransform());
      outline->setZValue(text->zValue() + 1);
      scene->addItem(outline.get());
      outlines.push_back(std::move(outline));
      axis->setTitleBrush(Qt::transparent);
      restore.push_back([axis, brush] { axis->setTitleBrush(brush); });
      break;
    }
  }
  return outlines;
}

}  // namespace

std::vector<std::filesystem::path> SaveFigure(const Figure& figure,
                                              const std::filesystem::path& dir, QSize size) {
  QChartView view;
  view.setRenderHint(QPainter::Antialiasing);
  view.setAttribute(Qt::WA_DontShowOnScreen);
  view.setChart(figure.chart.get());
  view.resize(size);
  view.show();
  figure.chart->resize(size);

  // The point labels, placed now that the chart is laid out; removed again
  // below, since the chart stays the caller's.
  std::vector<std::unique_ptr<QGraphicsSimpleTextItem>> labels;
  bool above = true;  // labelled series alternate: above their points, below
  for (QAbstractSeries* series : figure.chart->series()) {
    const auto* xy = qobject_cast<QXYSeries*>(series);
    const QStringList texts = PointLabels(*series);
    if (xy == nullptr || texts.isEmpty()) continue;
    for (qsizetype i = 0; i < texts.size() && i < xy->count(); ++i) {
      auto item = std::make_unique<QGraphicsSimpleTextItem>(texts[i], figure.chart.get());
      QFont font = item->font();
      font.setPixelSize(12);
      item->setFont(font);
      item->setBrush(xy->color().darker(130));
      item->setPos(figure.chart->mapToPosition(xy->at(i), series) + QPointF(6, above ? -17 : 3));
      labels.push_back(std::move(item));
    }
    above = !above;
  }

  std::vector<std::function<void()>> restore;
  const std::vector<std::unique_ptr<QGraphicsPathItem>> outlines = OutlineHattedTitles(*figure.chart, restore);

  const std::filesystem::path png = dir / (figure.name + ".png");
  const std::filesystem::path svg = dir / (figure.name + ".svg");
  // Each file is composed in memory and replaced whole (text_file.h): a link
  // at its path is replaced, not written through.
  const auto save_whole = [](const std::filesystem::path& path, const QByteArray& bytes) {
    return !bytes.isEmpty() &&
           ReplaceFileWhole(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  };
  QByteArray png_bytes;
  {
    QBuffer buffer(&png_bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !view.grab().save(&buffer, "PNG")) png_bytes.clear();
  }
  const bool png_saved = save_whole(png, png_bytes);

  QByteArray svg_bytes;
  {
    QBuffer buffer(&svg_bytes);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setResolution(96);
    generator.setTitle(figure.chart->title());
    generator.setDescription(QString::fromStdString(figure.caption));
    QPainter painter;
    if (buffer.open(QIODevice::WriteOnly) && painter.begin(&generator)) {
      view.render(&painter);
      if (!painter.end()) svg_bytes.clear();
    }
  }
  ClipToPlotArea(svg_bytes, figure.chart->plotArea());
  const bool svg_saved = save_whole(svg, svg_bytes);
  for (const auto& give_back : restore) give_back();
  for (const auto& outline : outlines) {
    if (outline->scene() != nullptr) outline->scene()->removeItem(outline.get());
  }
  // Hand the chart back: the view deletes only a chart it still holds.
  view.setChart(new QChart);
  if (!png_saved) throw FigureInputError(png.string() + ": cannot be written");
  if (!svg_saved) throw FigureInputError(svg.string() + ": cannot be written");
  return {png, svg};
}

}  // namespace sysid::figures
