// How the dialogs' controls look and behave as a person meets them: what can
// be typed into, where the text sits, the frames, the fonts of every window
// and the buttons of the window's caption.

#include <algorithm>
#include <optional>
#include <string>

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

#include "dialog.h"
#include "modal.h"
#include "testing/qt_application.h"
#include "testing/screenshot.h"

namespace sysid::gui {
namespace {

constexpr int kTyped = 101;
constexpr int kShown = 102;
constexpr int kNext = 103;
constexpr int kList = 104;

constexpr const char* kEntries[] = {"F检验", "AIC阶次递推"};
// Edits and labels as Korvane's and Lumisk's templates place them: the label
// two or four units below the top of an edit 14 or 16 units high.
constexpr ControlTemplate kControls[] = {
    {kNoId, ControlKind::kLabel, "长度", {11, 22, 17, 8}},
    {kTyped, ControlKind::kEdit, "", {34, 20, 23, 14}},
    {kNoId, ControlKind::kLabel, "长度：", {11, 42, 25, 8}},
    {kShown, ControlKind::kEdit, "", {39, 38, 29, 16}, kReadOnly},
    {kNext, ControlKind::kEdit, "", {34, 60, 23, 14}},
    {kList, ControlKind::kDropDownList, "", {80, 20, 57, 44}, kSorted, kEntries},
    {kNoId, ControlKind::kGroupBox, "白噪声：", {5, 8, 70, 72}},
};
constexpr DialogTemplate kTemplate{"样子", {150, 90}, kControls};

class LookTest : public testing::QtTest {
 protected:
  LookTest() {
    dialog_.Bind<QLineEdit>(kTyped).setText("600");
    dialog_.Bind<QLineEdit>(kShown).setText("1023");
    dialog_.Bind<QLineEdit>(kNext).setText("10");
  }
  QImage Picture() {
    const QImage image = dialog_.grab().toImage();
    EXPECT_TRUE(testing::KeepScreenshotIfAsked(image, "look_dialog.png"));
    return image;
  }
  QRect Place(int id) const { return dialog_.Control(id)->geometry(); }

  Dialog dialog_{kTemplate};
};

bool Ink(QRgb pixel) { return qGray(pixel) < 140; }

// The first and last row of `rect` with ink.
std::optional<std::pair<int, int>> InkRows(const QImage& image, const QRect& rect) {
  std::optional<std::pair<int, int>> rows;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      if (!Ink(image.pixel(x, y))) continue;
      if (!rows) rows = {y, y};
      rows->second = y;
      break;
    }
  }
  return rows;
}

TEST_F(LookTest, ReadOnlyEditShowsOnTheDialogsBackgroundAndTakesNoTab) {
  const QImage image = Picture();
  const QRgb background = dialog_.palette().color(QPalette::Window).rgb();
  // Inside the frame, right of the text.
  const QPoint inside_shown = Place(kShown).bottomRight() - QPoint(5, 5);
  const QPoint inside_typed = Place(kTyped).bottomRight() - QPoint(5, 5);
  EXPECT_EQ(image.pixel(inside_shown), background);
  EXPECT_NE(image.pixel(inside_typed), background);  // an edit to type in is white
  EXPECT_EQ(image.pixel(inside_typed), qRgb(255, 255, 255));

  dialog_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog_));
  dialog_.Control(kTyped)->setFocus();
  QTest::keyClick(dialog_.Control(kTyped), Qt::Key_Tab);
  EXPECT_EQ(dialog_.focusWidget(), dialog_.Control(kNext));
  QTest::keyClick(dialog_.Control(kNext), Qt::Key_Backtab);
  EXPECT_EQ(dialog_.focusWidget(), dialog_.Control(kTyped));
  // A click still selects its text, for copying.
  QTest::mouseClick(dialog_.Control(kShown), Qt::LeftButton);
  EXPECT_EQ(dialog_.focusWidget(), dialog_.Control(kShown));
  EXPECT_TRUE(dialog_.Bind<QLineEdit>(kShown).isReadOnly());
}

TEST_F(LookTest, EditTextStartsJustInsideTheTopOfTheEdit) {
  const QImage image = Picture();
  const QFontMetrics metrics(DialogFont());
  // Digits begin this far below the top of their line.
  const int digit_top = metrics.ascent() + metrics.tightBoundingRect("0123456789").top();
  for (int id : {kTyped, kShown, kNext}) {
    SCOPED_TRACE(id);
    const QRect edit = Place(id);
    const std::optional<std::pair<int, int>> rows = InkRows(image, edit.adjusted(3, 3, -3, -3));
    ASSERT_TRUE(rows.has_value());
    // The line starts below the frame of two pixels and a margin of one, as
    // an edit of the templates' platform shows it; centred in the edit's
    // height it would sit 4 to 6 pixels lower.
    EXPECT_NEAR(rows->first - edit.top(), 3 + digit_top, 1);
    EXPECT_LT(rows->first - edit.top(), edit.bottom() - rows->second);
  }
}

TEST_F(LookTest, GroupFrameIsDrawnOnAllFourSides) {
  const QImage image = Picture();
  const QRect box = dialog_.findChild<QGroupBox*>()->geometry();
  const int frame_top = box.top() + QFontMetrics(DialogFont()).height() / 2;
  // The share of pixels along a side, in its two outermost lines, that
  // stand out from the background.
  const auto drawn = [&](QPoint from, QPoint step, int length) {
    int seen = 0;
    for (int i = 0; i < length; ++i) {
      const QPoint p = from + i * step;
      const QPoint beside = step.x() != 0 ? QPoint(0, 1) : QPoint(1, 0);
      if (qGray(image.pixel(p)) < 200 || qGray(image.pixel(p + beside)) < 200) ++seen;
    }
    return static_cast<double>(seen) / length;
  };
  const int inner_height = box.bottom() - frame_top - 4;
  EXPECT_GE(drawn({box.left(), frame_top + 2}, {0, 1}, inner_height), 0.95) << "left";
  EXPECT_GE(drawn({box.right() - 1, frame_top + 2}, {0, 1}, inner_height), 0.95) << "right";
  EXPECT_GE(drawn({box.left() + 2, box.bottom() - 1}, {1, 0}, box.width() - 4), 0.95) << "bottom";
  // The top runs on to the right of the title.
  const int title_end = box.left() + box.width() / 2;
  EXPECT_GE(drawn({title_end, frame_top}, {1, 0}, box.right() - 2 - title_end), 0.95) << "top";
}

TEST_F(LookTest, MessageBoxMenuAndDroppedListUseTheDialogFont) {
  std::optional<QFont> box_font;
  std::optional<QFont> box_text_font;
  Qt::WindowFlags box_flags;
  SetModalObserver([&](QDialog& shown) {
    box_font = shown.font();
    for (const QLabel* label : shown.findChildren<QLabel*>()) {
      if (!label->text().isEmpty()) box_text_font = label->font();
    }
    box_flags = shown.windowFlags();
    shown.reject();
  });
  ShowMessageBox(dialog_, "M序列长度小于白噪声长度，请重新输入!");
  SetModalObserver({});
  ASSERT_TRUE(box_font && box_text_font);
  EXPECT_EQ(box_font->family(), kDialogFontFamily);
  EXPECT_EQ(box_text_font->family(), kDialogFontFamily);
  EXPECT_EQ(box_text_font->pointSize(), kDialogFontPoints);
  EXPECT_EQ(dialog_.system_menu().font().family(), kDialogFontFamily);
  EXPECT_EQ(dialog_.Bind<QComboBox>(kList).view()->font().family(), kDialogFontFamily);
  // A message box has no maximise button either.
  EXPECT_FALSE(box_flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(box_flags.testFlag(Qt::CustomizeWindowHint));
}

TEST_F(LookTest, FixedSizeDialogsOfferNoMaximiseButton) {
  Dialog owned(kTemplate, &dialog_);
  struct Case {
    const char* name;
    const Dialog* dialog;
    bool minimise;
  } cases[] = {{"main dialog", &dialog_, true}, {"owned dialog", &owned, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Qt::WindowFlags flags = c.dialog->windowFlags();
    EXPECT_EQ(c.dialog->minimumSize(), c.dialog->maximumSize());
    // Only the decorations asked for: no window manager adds a maximise button.
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(flags.testFlag(Qt::WindowMinimizeButtonHint), c.minimise);
  }
}

}  // namespace
}  // namespace sysid::gui
