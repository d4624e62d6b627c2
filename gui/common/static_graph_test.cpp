#include "static_graph.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QImage>

#include "dialog_units.h"
#include "recording_context.h"
#include "render.h"
#include "testing/qt_application.h"
#include "testing/screenshot.h"
#include "text.h"

namespace sysid::gui {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::VariantWith;

constexpr Pen kBlack = kDefaultPen;
constexpr Pen kRedDash{PenStyle::kDash, 1, {255, 0, 0}};
constexpr Pen kGreenDashDotDot{PenStyle::kDashDotDot, 1, {0, 128, 0}};
constexpr Pen kBlueDot{PenStyle::kDot, 1, {0, 0, 255}};
constexpr Pen kRedDot5{PenStyle::kSolid, 5, {255, 0, 0}};
constexpr Pen kBlackDot{PenStyle::kDot, 1, {0, 0, 0}};

ChartTable Table(const std::vector<int>& values) {
  auto table = std::make_shared<int[]>(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) table[i] = values[i];
  return table;
}

// value(j, k) for `count` rows of `series` columns.
template <typename F>
ChartTable TableOf(int count, int series, F value) {
  std::vector<int> values;
  for (int j = 0; j < count; ++j) {
    for (int k = 0; k < series; ++k) values.push_back(value(j, k));
  }
  return Table(values);
}

RecordingContext PaintOf(const StaticGraph& graph) {
  RecordingContext dc;
  graph.Paint(dc);
  return dc;
}

std::vector<Pen> SelectedPens(const RecordingContext& dc) {
  std::vector<Pen> pens;
  for (const DrawOp& op : dc.ops()) {
    if (const auto* select = std::get_if<SelectPenOp>(&op)) pens.push_back(select->pen);
  }
  return pens;
}

// The end points of the lines drawn with `pen`, less the legend's sample line.
std::vector<Point> CurvePoints(const RecordingContext& dc, const Pen& pen, int width) {
  std::vector<Point> points;
  for (const DrawnLine& line : dc.Lines()) {
    const bool legend_sample = line.from.x == width - 74 && line.to.x == width - 65 && line.from.y == line.to.y;
    if (line.pen == pen && !legend_sample) points.push_back(line.to);
  }
  return points;
}

std::vector<std::string> TextsOf(const RecordingContext& dc) {
  std::vector<std::string> texts;
  for (const DrawTextOp& op : dc.Texts()) texts.push_back(op.text);
  return texts;
}

class StaticGraphTest : public testing::QtTest {};

TEST_F(StaticGraphTest, PaintsOnlyTheBackgroundOutsideTextAndChartMode) {
  struct Case {
    const char* name;
    int mode;  // StaticGraph::kNoMode leaves the control as constructed
  } cases[] = {{"new control", StaticGraph::kNoMode}, {"mode 3", 3}, {"mode -2", -2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StaticGraph graph(kLumiskChart);
    graph.resize(120, 90);
    if (c.mode != StaticGraph::kNoMode) graph.SetData(10, Table(std::vector<int>(10, 5)), 1, c.mode);

    RecordingContext erase;
    graph.EraseBackground(erase);
    // One pixel narrower and lower than the client area, the default brush.
    EXPECT_THAT(erase.ops(), ElementsAre(VariantWith<FillRectOp>(FillRectOp{{0, 0, 119, 89}, kWhiteBrush})));
    EXPECT_THAT(PaintOf(graph).ops(), IsEmpty());
  }
}

TEST_F(StaticGraphTest, ChartWithoutSamplesDrawsFrameAxesTitleAndValueTicks) {
  struct Case {
    const ChartVariant* variant;
    int mode;
    int title_left;  // W/2 - 125 for Lumisk, W/2 - 105 for Korvane
  } cases[] = {{&kLumiskChart, 1, 25}, {&kLumiskChart, 2, 25}, {&kKorvaneChart, 1, 45}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variant->title);
    StaticGraph graph(*c.variant);
    graph.resize(300, 201);  // h = 100
    graph.SetData(0, Table({7, 8, 9}), 3, c.mode);
    const RecordingContext dc = PaintOf(graph);

    EXPECT_THAT(dc.Lines(), ElementsAreArray(std::vector<DrawnLine>{
                                // frame
                                {{0, 0}, {300, 0}, kBlack},
                                {{300, 0}, {300, 201}, kBlack},
                                {{300, 201}, {0, 201}, kBlack},
                                {{0, 201}, {0, 0}, kBlack},
                                // time axis and its arrow head
                                {{20, 100}, {280, 100}, kBlack},
                                {{280, 100}, {275, 95}, kBlack},
                                {{280, 100}, {275, 105}, kBlack},
                                // value axis and its arrow head
                                {{20, 181}, {20, 20}, kBlack},
                                {{20, 20}, {15, 25}, kBlack},
                                {{20, 20}, {25, 25}, kBlack},
                                // value ticks, i = -2 .. 2
                                {{18, 200}, {20, 200}, kBlack},
                                {{18, 150}, {20, 150}, kBlack},
                                {{18, 100}, {20, 100}, kBlack},
                                {{18, 50}, {20, 50}, kBlack},
                                {{18, 0}, {20, 0}, kBlack},
                            }));
    EXPECT_THAT(dc.Texts(), ElementsAreArray(std::vector<DrawTextOp>{
                                {c.variant->title, {c.title_left, 5, 275, 25}, kTextVCenter},
                                {"-100", {25, 195, 60, 210}, kTextTopLeft},
                                {"-50", {25, 145, 60, 160}, kTextTopLeft},
                                {"0", {5, 95, 30, 110}, kTextTopLeft},
                                {"50", {25, 45, 60, 60}, kTextTopLeft},
                                {"100", {25, -5, 60, 10}, kTextTopLeft},
                            }));
    EXPECT_THAT(SelectedPens(dc), IsEmpty());
  }
}

TEST_F(StaticGraphTest, TimeTicksMarkEveryTenthOfTheSamples) {
  struct Case {
    int width;
    int count;
    int step;
    std::vector<std::string> labels;
  } cases[] = {
      {300, 600, 1, {"60", "120", "180", "240", "300", "360", "420", "480", "540", "600"}},
      {1500, 600, 2, {"60", "120", "180", "240", "300", "360", "420", "480", "540", "600"}},
      {30, 600, 1, {"60", "120", "180", "240", "300", "360", "420", "480", "540", "600"}},
      // (t * 6) / 10 samples, 43 pixels apart
      {300, 6, 43, {"0", "1", "1", "2", "3", "3", "4", "4", "5", "6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "W " << c.width << " count " << c.count);
    StaticGraph graph(kKorvaneChart);
    graph.resize(c.width, 80);  // h = 40
    graph.SetData(c.count, nullptr, 1, 1);
    const RecordingContext dc = PaintOf(graph);

    const std::vector<DrawTextOp> texts = dc.Texts();
    ASSERT_EQ(texts.size(), 16u);  // title, five value labels, ten time labels
    const std::vector<DrawnLine> lines = dc.Lines();
    ASSERT_EQ(lines.size(), 25u);  // frame, axes, five value ticks, ten time ticks
    for (int t = 1; t <= 10; ++t) {
      const int off = std::stoi(c.labels[t - 1]) * c.step;
      EXPECT_EQ(texts[5 + t], (DrawTextOp{c.labels[t - 1], {5 + off, 42, 35 + off, 60}, kTextTopLeft}));
      EXPECT_EQ(lines[14 + t], (DrawnLine{{20 + off, 40}, {20 + off, 38}, kBlack}));
    }
  }
}

TEST_F(StaticGraphTest, CurvesStopAtTheFirstPointBeyondTheEndOfTheTimeAxis) {
  struct Case {
    int width;
    int count;
    int step;
    int drawn;  // points with 20 + j * step <= W - 20
  } cases[] = {
      {100, 200, 1, 61},  // W - 40 < count: step 1, the last point after x = W - 20
      {100, 60, 1, 60},
      {300, 6, 43, 6},
      {30, 5, 1, 0},  // no room at all: only the move to the first point
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "W " << c.width << " count " << c.count);
    const ChartTable table = TableOf(c.count, 1, [](int j, int) { return j; });
    std::vector<Point> expected;
    for (int j = 0; j < c.drawn; ++j) expected.push_back({20 + (j + 1) * c.step, 50 - j});

    StaticGraph lumisk(kLumiskChart);
    lumisk.resize(c.width, 100);
    lumisk.SetData(c.count, table, 1, 1);
    const RecordingContext lumisk_dc = PaintOf(lumisk);
    EXPECT_THAT(CurvePoints(lumisk_dc, kRedDash, c.width), ElementsAreArray(expected));
    EXPECT_THAT(lumisk_dc.ops(), ::testing::Contains(VariantWith<MoveToOp>(MoveToOp{{20 + c.step, 50}})));

    StaticGraph korvane(kKorvaneChart);
    korvane.resize(c.width, 100);
    korvane.SetData(c.count, TableOf(c.count, 1, [](int j, int) { return j * 20000; }), 1, 1);
    const RecordingContext korvane_dc = PaintOf(korvane);
    EXPECT_THAT(CurvePoints(korvane_dc, kRedDot5, c.width), ElementsAreArray(expected));
    EXPECT_THAT(CurvePoints(korvane_dc, kBlackDot, c.width), ElementsAreArray(expected));
  }
}

TEST_F(StaticGraphTest, LumiskSeriesHaveTheirPensAndLegendsUpToTheThird) {
  const int width = 400;
  StaticGraph graph(kLumiskChart);
  graph.resize(width, 200);  // h = 100
  // Five series: value 10 k + j, so every point tells its column and row.
  graph.SetData(4, TableOf(4, 5, [](int j, int k) { return 10 * k + j; }), 5, 1);
  const RecordingContext dc = PaintOf(graph);

  EXPECT_THAT(SelectedPens(dc), ElementsAre(kRedDash, kGreenDashDotDot, kBlueDot));
  const std::vector<DrawTextOp> texts = dc.Texts();
  ASSERT_EQ(texts.size(), 19u);  // title, value and time labels, three legends
  EXPECT_THAT(std::vector<DrawTextOp>(texts.begin() + 16, texts.end()),
              ElementsAre(DrawTextOp{"实际输出", {325, 5, 395, 30}, kTextRight},
                          DrawTextOp{"CAR输出", {325, 25, 395, 50}, kTextRight},
                          DrawTextOp{"CARMA", {325, 45, 395, 70}, kTextRight}));

  // After frame, axes and ticks, series by series: the legend's sample line,
  // then the curve (step 90), whose first line ends where the move put the
  // position.
  const Pen pens[] = {kRedDash, kGreenDashDotDot, kBlueDot, kBlueDot, kBlueDot};
  std::vector<DrawnLine> expected;
  for (int k = 0; k < 5; ++k) {
    if (k < 3) expected.push_back({{326, 20 * k + 15}, {335, 20 * k + 15}, pens[k]});
    Point from{110, 100 - 10 * k};
    for (int j = 0; j < 4; ++j) {
      const Point to{20 + (j + 1) * 90, 100 - (10 * k + j)};
      expected.push_back({from, to, pens[k]});
      from = to;
    }
  }
  const std::vector<DrawnLine> lines = dc.Lines();
  ASSERT_GE(lines.size(), 25u);
  EXPECT_THAT(std::vector<DrawnLine>(lines.begin() + 25, lines.end()), ElementsAreArray(expected));
}

TEST_F(StaticGraphTest, LumiskSeriesOfLeadingZerosStartsOnTheTimeAxis) {
  // The fitted columns hold 0 in their first ten rows.
  StaticGraph graph(kLumiskChart);
  graph.resize(260, 160);  // h = 80, step 220 / 20 = 11
  graph.SetData(20, TableOf(20, 3, [](int j, int k) { return k == 0 || j >= 10 ? 30 + j : 0; }), 3, 1);
  const RecordingContext dc = PaintOf(graph);

  const std::vector<Point> car = CurvePoints(dc, kGreenDashDotDot, 260);
  ASSERT_EQ(car.size(), 20u);
  EXPECT_THAT(dc.ops(), ::testing::Contains(VariantWith<MoveToOp>(MoveToOp{{31, 80}})));
  for (int j = 0; j < 10; ++j) EXPECT_EQ(car[j], (Point{20 + (j + 1) * 11, 80})) << j;
  EXPECT_EQ(car[10], (Point{141, 80 - 40}));
}

TEST_F(StaticGraphTest, KorvaneDividesColumnZeroBy20000TowardZero) {
  const std::vector<int> values = {39999, -39999, 20000, -20000, 19999, -19999, 13960000, 0};
  const std::vector<int> plotted = {1, -1, 1, -1, 0, 0, 698, 0};
  std::vector<int> table;
  for (int v : values) table.insert(table.end(), {v, 777777777});  // column 1 is never drawn

  StaticGraph graph(kKorvaneChart);
  graph.resize(200, 120);  // h = 60, step 160 / 8 = 20
  graph.SetData(8, Table(table), 2, 1);
  const RecordingContext dc = PaintOf(graph);

  std::vector<DrawnLine> expected;
  for (int j = 0; j < 8; ++j) {
    const Point p{20 + (j + 1) * 20, 60 - plotted[j]};
    expected.push_back({p, p, kRedDot5});  // a dot: a line from the point to itself
  }
  Point from{40, 60 - plotted[0]};
  for (int j = 0; j < 8; ++j) {
    const Point to{20 + (j + 1) * 20, 60 - plotted[j]};
    expected.push_back({from, to, kBlackDot});
    from = to;
  }
  const std::vector<DrawnLine> lines = dc.Lines();
  ASSERT_GE(lines.size(), 25u);  // frame, axes and ticks come first
  EXPECT_THAT(std::vector<DrawnLine>(lines.begin() + 25, lines.end()), ElementsAreArray(expected));
  EXPECT_THAT(SelectedPens(dc), ElementsAre(kRedDot5, kBlackDot));
}

TEST_F(StaticGraphTest, TextModeDrawsTheTextFromTheVariantsOrigin) {
  const std::string five_lines = "模型参数：\na1=-1.500\na2=0.700\nb1=1.000\nb2=0.500";
  struct Case {
    const ChartVariant* variant;
    Rect rect;
  } cases[] = {{&kLumiskChart, {1, 0, 180, 270}}, {&kKorvaneChart, {5, 5, 180, 270}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variant->title);
    StaticGraph graph(*c.variant);
    graph.resize(180, 270);
    graph.SetData(5, Table({1, 2, 3, 4, 5}), 1, 1);
    graph.SetText(five_lines);  // the chart gives way to the text, its table stays
    EXPECT_THAT(PaintOf(graph).ops(),
                ElementsAre(VariantWith<DrawTextOp>(DrawTextOp{five_lines, c.rect, kTextTopLeft | kTextFit})));
    EXPECT_EQ(graph.count(), 5);

    graph.SetData(5, graph.data(), 1, 2);
    EXPECT_THAT(TextsOf(PaintOf(graph)), ::testing::Contains(c.variant->title));
  }
}

TEST_F(StaticGraphTest, ValuesFarBeyondTheChartStillGiveCoordinates) {
  StaticGraph graph(kLumiskChart);
  graph.resize(100, 100);  // h = 50
  graph.SetData(2, Table({INT_MIN, INT_MAX}), 1, 1);
  EXPECT_THAT(CurvePoints(PaintOf(graph), kRedDash, 100),
              ElementsAre(Point{50, INT_MAX}, Point{80, 50 - INT_MAX}));
}

// The table's owners: a dialog keeps the table of its run and the table it
// last gave the chart, as Lumisk does.
struct DialogTables {
  ChartTable run;
  ChartTable shown;
};

TEST_F(StaticGraphTest, DestroyingTheControlReleasesTheTableItHolds) {
  std::weak_ptr<const int[]> watch;
  {
    StaticGraph graph(kLumiskChart);
    graph.resize(200, 100);
    {
      const ChartTable table = Table({1, 2, 3});
      watch = table;
      graph.SetData(3, table, 1, 1);
    }
    // The caller let go; the control's hold keeps the table.
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(CurvePoints(PaintOf(graph), kRedDash, 200).size(), 3u);
  }
  EXPECT_TRUE(watch.expired());
}

TEST_F(StaticGraphTest, ReplacedTablesAreReleasedOnceByWhoeverLetsGoLast) {
  // Painting reads the whole table: frame, axes and ticks, then three series
  // of a legend line and ten points.
  constexpr std::size_t kLinesWithCurves = 25 + 3 * (1 + 10);
  std::weak_ptr<const int[]> run_watch;
  std::vector<std::weak_ptr<const int[]>> shown_watch;
  auto graph = std::make_unique<StaticGraph>(kLumiskChart);
  graph->resize(200, 100);
  {
    auto dialog = std::make_unique<DialogTables>();
    dialog->run = TableOf(10, 3, [](int j, int k) { return j + k; });
    run_watch = dialog->run;
    graph->SetData(10, dialog->run, 3, 1);
    // Double-clicks: every new table replaces the one shown before.
    for (int click = 0; click < 5; ++click) {
      dialog->shown = TableOf(10, 3, [click](int j, int k) { return k == click % 4 ? 0 : j; });
      shown_watch.push_back(dialog->shown);
      graph->SetData(10, dialog->shown, 3, 1);
      for (std::size_t i = 0; i + 1 < shown_watch.size(); ++i) EXPECT_TRUE(shown_watch[i].expired()) << i;
      EXPECT_FALSE(run_watch.expired());
      EXPECT_EQ(PaintOf(*graph).Lines().size(), kLinesWithCurves);
    }
    // The dialog goes first: the table the chart holds stays valid.
  }
  EXPECT_TRUE(run_watch.expired());
  ASSERT_FALSE(shown_watch.back().expired());
  EXPECT_EQ(PaintOf(*graph).Lines().size(), kLinesWithCurves);
  graph.reset();
  EXPECT_TRUE(shown_watch.back().expired());
}

}  // namespace
}  // namespace sysid::gui

namespace sysid::gui {
namespace {

// The lines of text a pane shows, found in its picture: runs of columns with
// ink separated by at least four blank ones are the pane's text columns, and
// in each of them a run of rows with ink is one line.
struct InkLine {
  int left, top, right, bottom;  // inclusive
};
std::vector<InkLine> InkLinesOf(const QImage& image, const QRect& client) {
  const auto ink = [&](int x, int y) { return qGray(image.pixel(x, y)) < 160; };
  std::vector<std::pair<int, int>> columns;  // first and last x
  int blank = 4;  // blank columns since the last with ink; the first ink starts a column
  for (int x = client.left(); x <= client.right(); ++x) {
    bool any = false;
    for (int y = client.top(); y <= client.bottom() && !any; ++y) any = ink(x, y);
    if (!any) {
      blank = std::min(blank + 1, 4);
      continue;
    }
    if (blank >= 4) {
      columns.emplace_back(x, x);
    } else {
      columns.back().second = x;
    }
    blank = 0;
  }
  std::vector<InkLine> lines;
  for (const auto& [first, last] : columns) {
    bool in_line = false;
    for (int y = client.top(); y <= client.bottom(); ++y) {
      bool any = false;
      for (int x = first; x <= last && !any; ++x) any = ink(x, y);
      if (any && !in_line) lines.push_back({first, y, last, y});
      if (any) lines.back().bottom = y;
      in_line = any;
    }
  }
  return lines;
}

// The pane texts of the highest orders the dialogs show, as the programs
// format them, with values as wide as estimates get: Korvane's F-test goes to
// order 10 (a heading, then a1 .. a10 and b1 .. b10), and so does Lumisk's
// order search (a, b and c of each order, no heading).
std::string KorvanePane(int order) {
  std::string text = "辨识参数：";
  for (char kind : {'a', 'b'}) {
    for (int i = 1; i <= order; ++i) text += StrFormat("\n%c%d=%.6f", kind, i, -9.999999);
  }
  return text;
}
std::string LumiskPane(int order) {
  std::string text;
  for (char kind : {'a', 'b', 'c'}) {
    for (int i = 1; i <= order; ++i) text += StrFormat("%c%d: %.6f\n", kind, i, 9.999999);
  }
  return text;
}

class PaneTextTest : public testing::QtTest {};

TEST_F(PaneTextTest, EveryLineOfTheHighestOrderIsReadableWithinThePane) {
  struct Case {
    const char* name;
    const ChartVariant* variant;
    QRect pane;  // dialog units, as in the dialog's template
    std::string text;
    int lines;
    int columns;
    const char* file;  // the picture, when SYSID_SCREENSHOT_DIR asks for it
  } cases[] = {
      {"Korvane order 5", &kKorvaneChart, {149, 17, 86, 131}, KorvanePane(5), 11, 1, "pane_korvane_5.png"},
      {"Korvane order 10", &kKorvaneChart, {149, 17, 86, 131}, KorvanePane(10), 21, 2, "pane_korvane_10.png"},
      {"Lumisk order 5", &kLumiskChart, {150, 14, 91, 129}, LumiskPane(5), 15, 1, "pane_lumisk_5.png"},
      {"Lumisk order 10", &kLumiskChart, {150, 14, 91, 129}, LumiskPane(10), 30, 2, "pane_lumisk_10.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StaticGraph pane(*c.variant);
    pane.setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pane.SetText(c.text);
    const QSize size = DialogRectToPixels(c.pane, BaseUnitsOf(DialogFont())).size();
    const QImage image = RenderWidget(pane, size);
    const QRect client = pane.contentsRect();
    const std::vector<InkLine> lines = InkLinesOf(image, client);
    ASSERT_EQ(static_cast<int>(lines.size()), c.lines);
    int columns = 1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      SCOPED_TRACE(i);
      const InkLine& line = lines[i];
      // Within the pane, clear of its edges: no line is cut off.
      EXPECT_GT(line.top, client.top());
      EXPECT_LT(line.bottom, client.bottom());
      EXPECT_LT(line.right, client.right());
      // Digits at least seven pixels high: a font of ten pixels or more.
      EXPECT_GE(line.bottom - line.top + 1, 7);
      if (i > 0 && line.left != lines[i - 1].left) ++columns;
    }
    // A text that fits under one another stays in one column.
    EXPECT_EQ(columns, c.columns);
    EXPECT_TRUE(testing::KeepScreenshotIfAsked(image, c.file));
  }
}

}  // namespace
}  // namespace sysid::gui
