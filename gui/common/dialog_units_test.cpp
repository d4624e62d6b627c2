/*
 * Checks the dialog font as installed and the conversion of units to pixels. The first two tests
 * depend on the fonts and resolution of the machine they run on, while the scaling cases bring
 * their own base units and are pure arithmetic.
 */
#include "dialog_units.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QString>
#include <gtest/gtest.h>

#include "static_graph.h"
#include "testing/qt_application.h"

namespace sysid::gui {
namespace {

class DialogUnitsTest : public testing::QtTest {};

TEST_F(DialogUnitsTest, DialogFontIsTheInstalledCjkSerifAndHasEveryChartCharacter) {
  // QFontInfo reports the font really in use, not the one asked for, so a silent substitution
  // fails here.
  const QFontInfo info(DialogFont());
  EXPECT_EQ(info.family(), QString(kDialogFontFamily));
  EXPECT_EQ(info.pointSize(), 9);
  const QFontMetrics metrics(DialogFont());
  for (const char* text : {kLumiskChart.title, kKorvaneChart.title, "实际输出", "CAR输出", "CARMA",
                           "模型参数：辨识参数：辨识误差：-0123456789.="}) {
    // toUcs4 yields whole code points, so a character outside the 16-bit range is looked up as
    // one.
    for (char32_t c : QString::fromUtf8(text).toUcs4()) {
      EXPECT_TRUE(metrics.inFontUcs4(c)) << text << " U+" << std::hex << static_cast<unsigned>(c);
    }
  }
}

TEST_F(DialogUnitsTest, BaseUnitsOfTheDialogFont) {
  // Average Latin letter 7.5 pixels, line height 17 pixels: the dialogs'
  // layouts follow from these two numbers.
  EXPECT_EQ(BaseUnitsOf(DialogFont()), (DialogBaseUnits{8, 17}));
}

TEST_F(DialogUnitsTest, UnitsScaleByAQuarterAndAnEighthRoundedHalfUp) {
  struct Case {
    DialogBaseUnits base;
    QRect units;
    QRect pixels;
  } cases[] = {
      {{8, 17}, {7, 146, 430, 162}, {14, 310, 860, 344}},   // 146 * 17 / 8 = 310.25
      {{6, 12}, {7, 152, 405, 161}, {11, 228, 608, 242}},   // 10.5 and 607.5 and 241.5 round up
      {{6, 13}, {1, 3, 2, 4}, {2, 5, 3, 7}},                // 1.5, 4.875, 3, 6.5
      {{7, 15}, {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.base.x << "x" << c.base.y << " " << c.units.x() << ","
                                      << c.units.y() << " " << c.units.width() << "x" << c.units.height());
    EXPECT_EQ(DialogRectToPixels(c.units, c.base), c.pixels);
    // The size conversion has to agree with the rectangle's, as both round width and height alone.
    EXPECT_EQ(DialogSizeToPixels(c.units.size(), c.base), c.pixels.size());
  }
}

}  // namespace
}  // namespace sysid::gui
