// File: figure_kit.h
//
// What every figure of sysid-figures shares: reading a program's result files,
// the style table (one colour per parameter, the truth dashed, the estimate
// solid), building line and bar charts with Qt Charts, and saving a chart as
// PNG and SVG without a display.
//
// Result files are read as the programs wrote them: a name such as
// "递推结果.txt" is looked up under its bytes in the encoding setting
// (SYSID_ENCODING), and under the other encoding's bytes when that file is
// absent, so a folder written in either encoding can be drawn.
#ifndef SYSID_TOOLS_FIGURES_FIGURE_KIT_H_
#define SYSID_TOOLS_FIGURES_FIGURE_KIT_H_

#include <QChart>
#include <QColor>
#include <QList>
#include <QPointF>
#include <QSize>
#include <QString>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sysid::figures {

// One figure: the stem of its file names ("dumarel-estimates"), a line that
// says what it shows, and the chart.
struct Figure {
  std::string name;
  std::string caption;
  std::unique_ptr<QChart> chart;
};

// A result file that a figure needs is missing or does not hold what the
// program writes there. The message names the file and what is wrong.
class FigureInputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ---------------------------------------------------------------------------
// Reading result files.

// The path of the result file `utf8_name` in `dir`: its name in the encoding
// setting, or in the other encoding when only that one exists.
[[nodiscard]] std::filesystem::path ResultPath(const std::filesystem::path& dir,
                                               std::string_view utf8_name);

// The whole text of the result file `utf8_name` in `dir` (at most 16 MiB);
// throws FigureInputError when it is missing or larger.
[[nodiscard]] std::string ReadResultText(const std::filesystem::path& dir,
                                         std::string_view utf8_name);

// The first `count` numbers of the signal file `utf8_name` in `dir` (the
// kit's reader); throws FigureInputError when it is missing, short or holds a
// token that is not a number.
[[nodiscard]] std::vector<double> ReadNumbers(const std::filesystem::path& dir,
                                              std::string_view utf8_name, std::size_t count);

// The rows of a table file: `skip_lines` header lines, then per line
// `skip_tokens` leading tokens (such as "N:12") and `columns` numbers (0: as
// many as the first row holds). Empty
// lines are skipped. Throws FigureInputError naming the file and the line
// when a line has too few numbers or a token that is not a number, or when
// fewer than `min_rows` rows (or more than `max_rows`) are found.
[[nodiscard]] std::vector<std::vector<double>> ReadTable(const std::filesystem::path& dir,
                                                         std::string_view utf8_name,
                                                         std::size_t columns,
                                                         std::size_t min_rows,
                                                         std::size_t max_rows,
                                                         std::size_t skip_lines = 0,
                                                         std::size_t skip_tokens = 0);

// Every "label=value" of a text ("v3=70.576420", "a[1]= -1.183013"), in
// order. A label starts a line or follows a blank or a tab, and is letters,
// then digits, then an optional "[digits]".
using LabelledValues = std::vector<std::pair<std::string, double>>;
[[nodiscard]] LabelledValues ParseLabelledValues(std::string_view text);
// The same for the result file `utf8_name` in `dir` (throws when missing).
[[nodiscard]] LabelledValues ReadLabelledValues(const std::filesystem::path& dir,
                                                std::string_view utf8_name);
// The value of the first `label` in `values`; throws FigureInputError naming
// `utf8_name` when there is none.
[[nodiscard]] double ValueOf(const LabelledValues& values, std::string_view label,
                             std::string_view utf8_name);

// ---------------------------------------------------------------------------
// The style table and chart building.

// The colour of parameter (or curve) `index`, the same in every figure.
[[nodiscard]] QColor ParameterColor(int index);
// The colour of marks that are not data: thresholds, bands, chosen orders.
[[nodiscard]] QColor MarkColor();

// A chart with the suite's look: `title`, legend on the right.
[[nodiscard]] std::unique_ptr<QChart> NewChart(const QString& title);

enum class LineRole {
  kEstimate,  // solid
  kTruth,     // dashed
  kMark,      // dotted, in the mark colour
};
// Adds a line series `name` through `points`.
void AddLine(QChart& chart, const QString& name, const QList<QPointF>& points, QColor colour,
             LineRole role, bool show_points = false);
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
// is the truth (drawn as dashed outlines) or an estimate (filled).
struct BarGroup {
  QString name;
  std::vector<double> values;
  bool truth = false;
};
// A bar chart of `groups` over `categories`, the categories titled `x_title`.
[[nodiscard]] std::unique_ptr<QChart> NewBarChart(const QString& title,
                                                  const QStringList& categories,
                                                  const std::vector<BarGroup>& groups,
                                                  const QString& y_title,
                                                  const QString& x_title = "parameter");

// ---------------------------------------------------------------------------
// Saving.

inline constexpr QSize kFigureSize = {960, 560};

// Writes `figure` as <dir>/<name>.png and <dir>/<name>.svg and returns both
// paths. Needs a QApplication. The chart stays the caller's. Throws
// FigureInputError naming the file that cannot be written.
std::vector<std::filesystem::path> SaveFigure(const Figure& figure,
                                              const std::filesystem::path& dir,
                                              QSize size = kFigureSize);

}  // namespace sysid::figures

#endif  // SYSID_TOOLS_FIGURES_FIGURE_KIT_H_
