#include "up_down.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "testing/qt_application.h"

namespace sysid::gui {
namespace {

class UpDownTest : public testing::QtTest {};

TEST_F(UpDownTest, StepsTheBuddysIntegerWithinTheRange) {
  struct Case {
    int lower, upper;
    bool wrap;
    int position;  // the control's last position
    const char* shown;
    int direction;
    const char* expected;
  } cases[] = {
      {1, 13, true, 10, "13", +1, "1"},       // wraps at the top
      {1, 13, true, 10, "1", -1, "13"},       // and at the bottom
      {1, 13, false, 10, "13", +1, "13"},     // without wrapping it stays
      {1, 13, false, 10, "1", -1, "1"},
      {1, 423, true, 63, "63", +1, "64"},
      {1, 423, true, 63, " 70 ", -1, "69"},   // the buddy's text, not the last position
      {1, 423, true, 63, "abc", +1, "64"},    // no integer shown: from the last position
      {1, 423, true, 63, "900", -1, "422"},   // beyond the range: from its end
      {0, 20000, false, 0, "9999", +1, "10000"},  // plain digits, no separator
      {1, 1, true, 1, "1", +1, "1"},          // pinned to one position
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.lower << ".." << c.upper << " wrap " << c.wrap << " '"
                                      << c.shown << "' " << c.direction);
    QLineEdit buddy;
    UpDownControl spin(c.wrap, false);
    spin.SetBuddy(&buddy);
    spin.SetRange(c.lower, c.upper);
    spin.SetPosition(c.position);
    buddy.setText(c.shown);
    spin.Step(c.direction);
    EXPECT_EQ(buddy.text().toStdString(), c.expected);
    EXPECT_EQ(spin.position(), buddy.text().toInt());
  }
}

TEST_F(UpDownTest, ArrowsAndArrowKeysStepWhileTheBuddyTakesWhatIsTyped) {
  QLineEdit buddy;
  UpDownControl spin(true, true);
  spin.resize(22, 30);
  spin.SetBuddy(&buddy);
  spin.SetRange(1, 13);
  spin.SetPosition(12);

  QTest::mouseClick(spin.up_button(), Qt::LeftButton);
  EXPECT_EQ(buddy.text(), "13");
  QTest::keyClick(&buddy, Qt::Key_Up);
  EXPECT_EQ(buddy.text(), "1");
  QTest::keyClick(&buddy, Qt::Key_Down);
  QTest::mouseClick(spin.down_button(), Qt::LeftButton);
  EXPECT_EQ(buddy.text(), "12");

  buddy.clear();
  QTest::keyClicks(&buddy, "x99");
  EXPECT_EQ(buddy.text(), "x99");

  // Without arrow keys the keys are the edit's own.
  QLineEdit other;
  UpDownControl plain(true, false);
  plain.SetBuddy(&other);
  plain.SetRange(1, 13);
  plain.SetPosition(5);
  QTest::keyClick(&other, Qt::Key_Up);
  EXPECT_EQ(other.text(), "5");
}

TEST_F(UpDownTest, NewRangeLeavesPositionAndBuddyAndSetPositionKeepsToTheRange) {
  QLineEdit buddy;
  UpDownControl spin(true, true);
  spin.SetBuddy(&buddy);
  spin.SetRange(1, 423);
  spin.SetPosition(63);
  spin.SetRange(1, 1);
  EXPECT_EQ(spin.position(), 63);
  EXPECT_EQ(buddy.text(), "63");
  spin.SetPosition(0);
  EXPECT_EQ(buddy.text(), "1");
  spin.SetRange(5, 1);  // either way round
  spin.SetPosition(9);
  EXPECT_EQ(buddy.text(), "5");
}

}  // namespace
}  // namespace sysid::gui
