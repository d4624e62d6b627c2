#include "render.h"

#include <sys/resource.h>

#include <csignal>
#include <iterator>
#include <memory>
#include <random>

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QString>
#include <gtest/gtest.h>

#include "static_graph.h"
#include "testing/qt_application.h"
#include "testing/temp_dir.h"
#include "text_file.h"

namespace sysid::gui {
namespace {

using ::sysid::testing::ReadFile;
using ::sysid::testing::TempDir;

constexpr QRgb kBlack = 0xff000000;
constexpr QRgb kWhite = 0xffffffff;

QRgb WindowColour() { return QApplication::palette().color(QPalette::Window).rgb(); }

QImage Load(const std::filesystem::path& file) { return QImage(QString::fromStdString(file.string())); }

class RenderTest : public testing::QtTest {};

TEST_F(RenderTest, ChartRendersToAPngOfTheGivenSize) {
  StaticGraph chart(kKorvaneChart);
  auto table = std::make_shared<int[]>(4);
  for (int j = 0; j < 4; ++j) table[j] = 20000 * 10 * j;  // plotted 0, 10, 20, 30
  chart.SetData(4, table, 1, 1);
  TempDir dir;
  ASSERT_TRUE(RenderToPng(chart, {240, 121}, dir / "chart.png"));

  const QImage image = Load(dir / "chart.png");
  ASSERT_EQ(image.size(), QSize(240, 121));
  EXPECT_EQ(image.pixel(0, 0), kBlack);              // frame
  EXPECT_EQ(image.pixel(0, 60), kBlack);
  EXPECT_EQ(image.pixel(100, 60), kBlack);           // time axis at h = 60
  EXPECT_EQ(image.pixel(20, 100), kBlack);           // value axis
  EXPECT_EQ(image.pixel(239, 30), WindowColour());   // not erased, not framed
  EXPECT_EQ(image.pixel(100, 120), WindowColour());
  EXPECT_EQ(image.pixel(100, 119), kWhite);
  // step (240 - 40) / 4 = 50: red dots at (70, 60), (120, 50), (170, 40), (220, 30),
  // looked at just below their centres, off the dotted line through them
  for (const QPoint p : {QPoint(70, 61), QPoint(120, 51), QPoint(170, 41), QPoint(220, 31)}) {
    EXPECT_EQ(image.pixel(p), qRgb(255, 0, 0)) << p.x() << "," << p.y();
  }
}

TEST_F(RenderTest, AFramedControlPaintsInsideItsFrame) {
  StaticGraph chart(kLumiskChart);
  chart.setFrameStyle(QFrame::Panel | QFrame::Sunken);
  chart.SetData(0, nullptr, 0, 1);
  const QImage image = RenderWidget(chart, {200, 102});
  EXPECT_EQ(chart.ClientSize(), QSize(198, 100));
  EXPECT_NE(image.pixel(0, 0), kBlack);  // the frame's own shade
  EXPECT_EQ(image.pixel(1, 1), kBlack);  // the chart's frame at the client origin
  EXPECT_EQ(image.pixel(100, 51), kBlack);  // time axis at h = 50
}

TEST_F(RenderTest, PanesAndChartGoWhereTheyArePlaced) {
  StaticGraph pane(kLumiskChart);
  pane.SetText("a1=-1.500");
  StaticGraph chart(kLumiskChart);
  chart.SetData(0, nullptr, 0, 1);
  const PlacedWidget placed[] = {{&pane, {10, 10, 80, 60}}, {&chart, {100, 20, 150, 90}}};
  TempDir dir;
  ASSERT_TRUE(RenderToPng({260, 120}, placed, dir / "dialog.png"));

  const QImage image = Load(dir / "dialog.png");
  ASSERT_EQ(image.size(), QSize(260, 120));
  EXPECT_EQ(image.pixel(5, 5), WindowColour());
  EXPECT_EQ(image.pixel(80, 60), kWhite);     // inside the pane, below its text
  EXPECT_EQ(image.pixel(100, 20), kBlack);    // the chart's frame
  EXPECT_EQ(image.pixel(180, 20 + 45), kBlack);  // its time axis
  EXPECT_EQ(image.pixel(99, 65), WindowColour());
  EXPECT_EQ(chart.size(), QSize(150, 90));
  bool text = false;
  for (int y = 10; y < 30; ++y) {
    for (int x = 11; x < 80; ++x) text = text || image.pixel(x, y) != kWhite;
  }
  EXPECT_TRUE(text);
}

TEST_F(RenderTest, AFileThatCannotBeWrittenIsReported) {
  StaticGraph chart(kLumiskChart);
  TempDir dir;
  EXPECT_FALSE(RenderToPng(chart, {50, 50}, dir / "missing" / "chart.png"));
}

// A picture is encoded in memory and written whole: a write cut short (a
// file-size limit below the picture, as a full disk or a kill would cut it)
// leaves the earlier picture and no temporary beside it; a link at the path
// is replaced by the picture, its target untouched.
TEST_F(RenderTest, APictureIsWrittenWholeOrNotAtAll) {
  // Noise does not compress: some 400 kB of PNG.
  QImage large(320, 320, QImage::Format_RGB32);
  std::mt19937 random(7);
  for (int y = 0; y < large.height(); ++y) {
    for (int x = 0; x < large.width(); ++x) large.setPixel(x, y, static_cast<QRgb>(random()) | 0xff000000u);
  }
  QImage small(8, 8, QImage::Format_RGB32);
  small.fill(kWhite);

  TempDir dir;
  std::filesystem::create_directory(dir / "pictures");
  const std::filesystem::path file = dir / "pictures" / "chart.png";
  ASSERT_TRUE(SavePng(small, file));
  const std::string earlier = ReadFile(file);
  {
    rlimit kept{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &kept), 0);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit cut = kept;
    cut.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &cut), 0);
    const bool saved = SavePng(large, file);
    setrlimit(RLIMIT_FSIZE, &kept);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(saved);
  }
  EXPECT_EQ(ReadFile(file), earlier);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "pictures"), {}), 1);

  ASSERT_TRUE(WriteWholeFile(dir / "target.png", "kept"));
  std::filesystem::remove(file);
  std::filesystem::create_symlink(dir / "target.png", file);
  ASSERT_TRUE(SavePng(large, file));
  EXPECT_FALSE(std::filesystem::is_symlink(file));
  EXPECT_EQ(Load(file).size(), large.size());
  EXPECT_EQ(ReadFile(dir / "target.png"), "kept");
}

}  // namespace
}  // namespace sysid::gui
