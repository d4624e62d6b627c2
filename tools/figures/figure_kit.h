// File: figure_kit.h
//
// What every figure of sysid-figures shares: the style table (one colour per
// parameter, the truth dashed, the estimate solid), building line and bar
// charts with Qt Charts, and saving a chart as PNG and SVG without a display.
// The result files are read by the suite's readers (tools/results).
#ifndef SYSID_TOOLS_FIGURES_FIGURE_KIT_H_
#define SYSID_TOOLS_FIGURES_FIGURE_KIT_H_

#include <QByteArray>
#include <QChart>
#include <QRectF>
#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QList>
#include <QPointF>
#include <QSize>
#include <QString>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "result_files.h"

namespace sysid::figures {

// One figure: the stem of its file names ("dumarel-estimates"), a line that
// says what it shows, and the chart.
struct Figure {
  std::string name;
  std::string caption;
  std::unique_ptr<QChart> chart;
};

// A result file that a figure needs is missing or does not hold what the
// program writes there (results/result_files.h). The message names the file
// and what is wrong.
using FigureInputError = results::ResultFileError;

// ---------------------------------------------------------------------------
// The style table and chart building.

// The colour of parameter (or curve) `index`, the same in every figure.
[[nodiscard]] QColor ParameterColor(int index);
// The colour of marks that are not data: thresholds, bands, chosen orders.
[[nodiscard]] QColor MarkColor();
// The hat of an estimate (θ̂ is θ followed by it).
inline constexpr QChar kCombiningCircumflex = QChar(0x0302);
// The outlines of `text` in `font` from `baseline`, each letter that a
// combining circumflex follows with a hat over its ink: Qt draws rotated text
// (a vertical axis title) without combining marks, so SaveFigure draws such
// a title from these outlines.
[[nodiscard]] QPainterPath HattedTextPath(const QString& text, const QFont& font, QPointF baseline);

// A chart with the suite's look: `title`, legend on the right. Its texts
// are set in whole pixels, so that an SVG (whose text the browser lays out)
// has the sizes that Qt measured its runs of Latin and Greek letters at.

[[nodiscard]] std::unique_ptr<QChart> NewChart(const QString& title);

enum class LineRole {
  kEstimate,  // solid
  kTruth,     // dashed
  kMark,      // dotted, in the mark colour
};
// Adds a line series `name` through `points`.
void AddLine(QChart& chart, const QString& name, const QList<QPointF>& points, QColor colour,
             LineRole role, bool show_points = false);
// Labels the points of `series` (already in a chart) with `labels`, one per
// point in order: SaveFigure writes each beside its point.
void SetPointLabels(QAbstractSeries& series, const QStringList& labels);
[[nodiscard]] QStringList PointLabels(const QAbstractSeries& series);

// Adds single marked points (a chosen order) in the mark colour.
void AddMarks(QChart& chart, const QString& name, const QList<QPointF>& points);
// Adds a band between `lower` and `upper` (the same x values), filled in a
// pale `colour` with thin edges, named `name` in the legend.
void AddBand(QChart& chart, const QString& name, const QList<QPointF>& lower,
             const QList<QPointF>& upper, QColor colour);

// A range of values to show, padded a little.
struct AxisRange {
  double low = 0.0;
  double high = 1.0;
};
// The range of y over the points of every series from `from_x` on (the
// initial transient of a recursion left outside), padded by 8 percent.
[[nodiscard]] AxisRange YRangeFrom(const QChart& chart, double from_x);

// Gives the chart value axes titled `x_title` and `y_title` and attaches
// every series to them; the y axis covers `y` where it is given, and the x
// (y) axis is logarithmic (base 10) with `log_x` (`log_y`).
void SetValueAxes(QChart& chart, const QString& x_title, const QString& y_title,
                  const AxisRange* y = nullptr, bool log_x = false, bool log_y = false);

// One group of bars: its legend name, one value per category, and whether it
// is the truth (drawn as dashed outlines) or an estimate (filled). An
// estimate's bars may carry error bars: `two_sigma` holds, per category, two
// standard errors of its value (none where it is shorter or not finite).
struct BarGroup {
  QString name;
  std::vector<double> values;
  bool truth = false;
  std::vector<double> two_sigma = {};
};
// The legend's name of the error bars of a bar chart.
inline const QString kTwoSigmaName = QStringLiteral("±2σ (two standard errors)");
// A bar chart of `groups` over `categories`, the categories titled `x_title`;
// the value axis covers `y` where it is given (charts to be compared share it).
// Each error bar is a line series "±2σ (two standard errors)" over the middle
// of its bar (x = category index plus the bar's offset in its group), from
// value - 2σ to value + 2σ with short caps at both ends, drawn on the bars'
// axes; only the first of them has an entry in the legend.
[[nodiscard]] std::unique_ptr<QChart> NewBarChart(const QString& title,
                                                  const QStringList& categories,
                                                  const std::vector<BarGroup>& groups,
                                                  const QString& y_title,
                                                  const QString& x_title = "parameter",
                                                  const AxisRange* y = nullptr);

// ---------------------------------------------------------------------------
// Saving.

inline constexpr QSize kFigureSize = {960, 560};

// Clips the series of an SVG that Qt's writer made of a chart to the chart's
// `plot_area`, as the PNG is: the groups drawn at the plot area's corner get
// a clip path of its size.
void ClipToPlotArea(QByteArray& svg, const QRectF& plot_area);

// Writes `figure` as <dir>/<name>.png and <dir>/<name>.svg and returns both
// paths. Each file is written to a temporary file beside it and renamed over
// the old one (ReplaceFileWhole), so that a failed or interrupted write leaves
// the last good figure and a symbolic link there is replaced, not followed. Needs a QApplication. The chart stays the caller's. Throws
// FigureInputError naming the file that cannot be written.
std::vector<std::filesystem::path> SaveFigure(const Figure& figure,
                                              const std::filesystem::path& dir,
                                              QSize size = kFigureSize);

}  // namespace sysid::figures

#endif  // SYSID_TOOLS_FIGURES_FIGURE_KIT_H_
