/*
 * Draws through a PainterContext into a small white image and checks the pixels of the result.
 * Draw sets up the image, painter and context and runs the test's callback, so each picture starts
 * with the default pen. The helpers reduce a picture to inked rows and bands of rows, which lets
 * text be checked without knowing its glyphs.
 */
#include "painter_context.h"

#include <functional>
#include <string>

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "dialog_units.h"
#include "testing/qt_application.h"

namespace sysid::gui {
namespace {

// QImage::pixel reports a Format_RGB32 pixel with full alpha, so white compares equal to this
// value.
constexpr QRgb kWhite = 0xffffffff;

QImage Draw(int width, int height, const std::function<void(DeviceContext&)>& draw) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(DialogFont());
  PainterContext dc(painter);
  draw(dc);
  painter.end();
  return image;
}

bool Inked(const QImage& image, int x, int y) { return image.pixel(x, y) != kWhite; }

// Rows y with ink somewhere in columns [left, right).
std::vector<bool> InkedRows(const QImage& image, int left, int right) {
  std::vector<bool> rows(image.height(), false);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = left; x < right; ++x) rows[y] = rows[y] || Inked(image, x, y);
  }
  return rows;
}

// Counts the runs of inked rows by their first row: no, yes, yes, no, yes gives 2.
int InkBands(const std::vector<bool>& rows) {
  int bands = 0;
  for (std::size_t y = 0; y < rows.size(); ++y) bands += rows[y] && (y == 0 || !rows[y - 1]);
  return bands;
}

class PainterContextTest : public testing::QtTest {};

TEST_F(PainterContextTest, LinesEndBeforeTheirLastPixelInThePenColour) {
  const QImage image = Draw(30, 20, [](DeviceContext& dc) {
    dc.MoveTo({5, 5});
    dc.LineTo({15, 5});  // default pen: black
    dc.SelectPen({PenStyle::kSolid, 1, {0, 128, 0}});
    dc.LineTo({15, 12});
  });
  // The black line covers x 5 to 14 and the green one stops at y 11, so (15, 12) stays white.
  for (int x = 5; x < 15; ++x) EXPECT_EQ(image.pixel(x, 5), qRgb(0, 0, 0)) << x;
  for (int y = 6; y < 12; ++y) EXPECT_EQ(image.pixel(15, y), qRgb(0, 128, 0)) << y;
  EXPECT_EQ(image.pixel(15, 12), kWhite);
  EXPECT_EQ(image.pixel(4, 5), kWhite);
}

TEST_F(PainterContextTest, DashesRunOnFromOneLineToTheNext) {
  for (PenStyle style : {PenStyle::kDash, PenStyle::kDot, PenStyle::kDashDotDot}) {
    SCOPED_TRACE(static_cast<int>(style));
    const Pen pen{style, 1, {255, 0, 0}};
    // A curve of one-pixel steps looks like one long line of the same pen.
    const QImage image = Draw(80, 20, [&pen](DeviceContext& dc) {
      dc.SelectPen(pen);
      dc.MoveTo({5, 5});
      // Each step adds one pixel to the context's dash run, which the next line takes as its
      // offset; restarting at 0 would draw every step alike and leave no gaps.
      for (int x = 6; x <= 70; ++x) dc.LineTo({x, 5});
      // Selecting the pen again sets the dash run back to 0, so both rows begin the pattern at the
      // same place.
      dc.SelectPen(pen);
      dc.MoveTo({5, 10});
      dc.LineTo({70, 10});
    });
    int gaps = 0;
    for (int x = 5; x < 70; ++x) {
      EXPECT_EQ(image.pixel(x, 5), image.pixel(x, 10)) << x;
      gaps += image.pixel(x, 10) == kWhite;
    }
    // Two solid rows would also be equal, so the pattern must show gaps.
    EXPECT_GT(gaps, 10);
  }
}

TEST_F(PainterContextTest, ALineOfZeroLengthDrawsADotWithAWidePenOnly) {
  const QImage image = Draw(40, 20, [](DeviceContext& dc) {
    dc.SelectPen({PenStyle::kSolid, 5, {255, 0, 0}});
    dc.MoveTo({10, 10});
    dc.LineTo({10, 10});
    dc.SelectPen({PenStyle::kSolid, 1, {255, 0, 0}});
    dc.MoveTo({30, 10});
    dc.LineTo({30, 10});
  });
  // A disc of diameter 5 around the point.
  const char* const dot[] = {
      ".......",
      "..###..",
      ".#####.",
      ".#####.",
      ".#####.",
      "..###..",
      ".......",
  };
  // Seven by seven takes in a white border around the disc. In the row two off the centre, dx = 2
  // gives 4 * (4 + 4) = 32, over 25, and dx = 1 gives 20, so three pixels are red.
  for (int dy = -3; dy <= 3; ++dy) {
    for (int dx = -3; dx <= 3; ++dx) {
      const bool red = dot[dy + 3][dx + 3] == '#';
      EXPECT_EQ(image.pixel(10 + dx, 10 + dy), red ? qRgb(255, 0, 0) : kWhite) << dx << "," << dy;
    }
  }
  for (int y = 0; y < 20; ++y) {
    for (int x = 20; x < 40; ++x) EXPECT_EQ(image.pixel(x, y), kWhite) << x << "," << y;
  }
}

TEST_F(PainterContextTest, FillRectLeavesTheRightAndBottomEdgesOut) {
  // The rectangle is left, top, right, bottom: x runs from 2 to 5 and y from 3 to 7.
  const QImage image =
      Draw(12, 12, [](DeviceContext& dc) { dc.FillRect({2, 3, 6, 8}, Brush{{0, 0, 255}}); });
  EXPECT_EQ(image.pixel(2, 3), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(5, 7), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(6, 7), kWhite);
  EXPECT_EQ(image.pixel(5, 8), kWhite);
  EXPECT_EQ(image.pixel(1, 3), kWhite);
  EXPECT_EQ(image.pixel(2, 2), kWhite);
}

TEST_F(PainterContextTest, TextKeepsItsLinesUnwrappedAndClippedToTheRectangle) {
  // Five lines, each far wider than the rectangle.
  const std::string text =
      "模型参数：模型参数：模型参数：\na1=-1.500000 a1=-1.500000\na2=0.700000 a2=0.700000\n"
      "b1=1.000000 b1=1.000000\nb2=0.500000 b2=0.500000";
  const QImage image = Draw(100, 120, [&text](DeviceContext& dc) {
    dc.SelectPen({PenStyle::kSolid, 1, {255, 0, 0}});
    dc.DrawText(text, {5, 5, 60, 115}, kTextTopLeft);
  });
  EXPECT_EQ(InkBands(InkedRows(image, 0, 100)), 5);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (p == kWhite) continue;
      EXPECT_TRUE(x >= 5 && x < 60 && y >= 5) << x << "," << y;
      // Text is drawn black (grey at glyph edges), whatever pen is selected.
      EXPECT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) << x << "," << y;
    }
  }
  // Rows 0 to 4 lie above the rectangle; ink must begin in rows 5 to 11, so the text starts at its
  // top.
  const std::vector<bool> rows = InkedRows(image, 0, 100);
  EXPECT_TRUE(std::find(rows.begin(), rows.begin() + 5, true) == rows.begin() + 5);
  EXPECT_TRUE(std::find(rows.begin() + 5, rows.begin() + 12, true) != rows.begin() + 12);
}

TEST_F(PainterContextTest, TextAlignsLeftOrRightAndVerticalCentreKeepsItAtTheTop) {
  const auto draw = [](unsigned format) {
    return Draw(200, 60, [format](DeviceContext& dc) { dc.DrawText("CAR输出", {10, 5, 190, 55}, format); });
  };
  const QImage left = draw(kTextTopLeft);
  const QImage right = draw(kTextRight);
  const auto columns = [](const QImage& image) {
    int first = image.width(), last = -1;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (Inked(image, x, y)) first = std::min(first, x), last = std::max(last, x);
      }
    }
    return std::pair{first, last};
  };
  // The slack of a few pixels leaves room for the blank margins of the glyphs.
  EXPECT_LE(columns(left).first, 12);
  EXPECT_LT(columns(left).second, 100);
  EXPECT_GT(columns(right).first, 100);
  EXPECT_GE(columns(right).second, 186);
  EXPECT_LT(columns(right).second, 190);
  // DrawText does not act on the centring flag, so the picture equals the left-aligned one pixel
  // for pixel.
  EXPECT_EQ(draw(kTextVCenter), left);
}

}  // namespace
}  // namespace sysid::gui
