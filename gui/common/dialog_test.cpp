/*
 * Exercises a dialog built from a constant template through its real widgets, keys and menu
 * actions. FieldsDialog ties its members to controls by id; UpdateData(false) then writes the
 * members into the controls and UpdateData(true) reads them back in the order of registration. The
 * fixture's ModalRecorder closes the boxes that a test raises, so the call that opened one returns
 * and the test can inspect it afterwards. What it has recorded adds up until clear(), so a test
 * that counts boxes has to start from a known state.
 */
#include "dialog.h"

#include <string>
#include <vector>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app_icon.h"
#include "modal.h"
#include "static_graph.h"
#include "testing/modal_recorder.h"
#include "testing/qt_application.h"
#include "up_down.h"

namespace sysid::gui {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::ModalRecorder;

// Bind and Control look controls up by these ids, so they must differ from one another; they also
// stay apart from kNoId, kOkId and kCancelId.
constexpr int kCount = 101;
constexpr int kGain = 102;
constexpr int kSteps = 103;
constexpr int kShown = 104;
constexpr int kList = 105;
constexpr int kRun = 106;
constexpr int kChart = 107;
constexpr int kFirst = 108;
constexpr int kSecond = 109;
constexpr int kSpin = 110;

// Deliberately not in sorted order: sorting gives AIC阶次递推, F检验, 纯AIC法递推, so each entry's index in
// the list differs from its index here.
constexpr const char* kEntries[] = {"纯AIC法递推", "AIC阶次递推", "F检验"};
// The layout test also reaches into this array by position: [1] has to stay the kCount edit and
// [6] the list. The group box stands after the edits it frames, so listing order alone would put
// it above them.
constexpr ControlTemplate kControls[] = {
    {kNoId, ControlKind::kLabel, "长度", {11, 12, 17, 8}},
    {kCount, ControlKind::kEdit, "", {34, 10, 23, 14}},
    {kGain, ControlKind::kEdit, "", {34, 26, 23, 14}},
    {kSteps, ControlKind::kEdit, "", {34, 42, 23, 14}},
    {kSpin, ControlKind::kUpDown, "", {58, 42, 11, 14}, kWrap | kArrowKeys},
    {kShown, ControlKind::kEdit, "", {34, 58, 31, 14}, kReadOnly},
    {kList, ControlKind::kDropDownList, "", {80, 10, 57, 44}, kSorted, kEntries},
    {kNoId, ControlKind::kGroupBox, "白噪声：", {7, 2, 70, 76}},
    {kRun, ControlKind::kPushButton, "运行", {80, 30, 40, 14}},
    {kChart, ControlKind::kChart, "", {7, 80, 140, 60}, kSunkenFrame},
    {kFirst, ControlKind::kRadioButton, "模型一", {80, 50, 40, 10}},
    {kSecond, ControlKind::kRadioButton, "模型二", {80, 62, 40, 10}},
};
constexpr DialogTemplate kTemplate{"试验", {160, 150}, kControls, &kKorvaneChart};

// Fields in the order of their exchange: count, gain, steps, shown, list.
class FieldsDialog : public Dialog {
 public:
  // The base class builds the controls first, then the member initialisers below run, and only
  // then are the members registered. The closing UpdateData(false) puts those defaults into the
  // controls; without it the edits would not show them.
  FieldsDialog() : Dialog(kTemplate) {
    ExchangeInteger(kCount, count, "the count N");
    ExchangeReal(kGain, gain, "the gain");
    ExchangeInteger(kSteps, steps, "the steps");
    ExchangeInteger(kShown, shown, "the length shown");
    ExchangeListIndex(kList, method);
    UpdateData(false);
  }
  QString Text(int id) const { return Bind<QLineEdit>(id).text(); }

  // The tests use these defaults as the sign that a field was not read: a refused gain, for
  // example, is still 0.1.
  int count = 600;
  double gain = 0.1;
  int steps = 10;
  int shown = 1023;
  int method = 0;
};

class DialogTest : public testing::QtTest {
 protected:
  // The reading test expects this name as the caption of the message boxes.
  void SetUp() override { QCoreApplication::setApplicationName("Testprogramm"); }

  // Sees and closes every message box and about box of a test.
  ModalRecorder modals_;
};

TEST_F(DialogTest, TemplateIsLaidOutInDialogUnitsInTabOrder) {
  FieldsDialog dialog;
  const DialogBaseUnits base = dialog.base_units();
  EXPECT_EQ(dialog.size(), DialogSizeToPixels({160, 150}, base));
  EXPECT_EQ(dialog.windowTitle(), "试验");
  EXPECT_FALSE(dialog.windowIcon().isNull());
  // Controls without an id cannot be looked up, and the drop-down list is compared by its top left
  // corner alone, after the loop.
  for (const ControlTemplate& control : kControls) {
    if (control.id == kNoId || control.kind == ControlKind::kDropDownList) continue;
    SCOPED_TRACE(control.id);
    EXPECT_EQ(dialog.Control(control.id)->geometry(), DialogRectToPixels(control.units, base));
  }
  EXPECT_EQ(dialog.Control(kList)->pos(), DialogRectToPixels(kControls[6].units, base).topLeft());

  // Typing order: the edits that take text, the list, the button, the radio
  // buttons; the read-only edit takes no Tab.
  std::vector<int> order;
  // The focus chain is a ring, so the walk starts at kCount and ends on coming back to it; the
  // test stands at the bottom of the loop because start and end are the same widget. Widgets that
  // are not among the ids are passed over. kShown is among them so that the check would notice if
  // it took Tab.
  QWidget* widget = dialog.Control(kCount);
  do {
    for (int id : {kCount, kGain, kSteps, kShown, kList, kRun, kFirst, kSecond}) {
      if (dialog.Control(id) == widget && (widget->focusPolicy() & Qt::TabFocus)) order.push_back(id);
    }
    widget = widget->nextInFocusChain();
  } while (widget != dialog.Control(kCount));
  EXPECT_THAT(order, ElementsAre(kCount, kGain, kSteps, kList, kRun, kFirst, kSecond));
  EXPECT_EQ(dialog.focusWidget(), dialog.Control(kCount));

  // The group box lies beneath the controls it frames.
  EXPECT_EQ(dialog.childAt(DialogRectToPixels(kControls[1].units, base).center()), dialog.Control(kCount));

  const auto& list = dialog.Bind<QComboBox>(kList);
  ASSERT_EQ(list.count(), 3);
  EXPECT_EQ(list.itemText(0), "AIC阶次递推");
  EXPECT_EQ(list.itemText(1), "F检验");
  EXPECT_EQ(list.itemText(2), "纯AIC法递推");

  EXPECT_TRUE(dialog.Bind<QLineEdit>(kShown).isReadOnly());
  EXPECT_STREQ(dialog.Bind<StaticGraph>(kChart).variant().title, kKorvaneChart.title);
  EXPECT_NE(dialog.Bind<StaticGraph>(kChart).frameStyle(), 0);
  // Bind refuses an id whose control is of another type just as it refuses an id that the template
  // does not have.
  EXPECT_THROW(dialog.Bind<QPushButton>(kCount), BindingError);
  EXPECT_THROW(dialog.Bind<QLineEdit>(999), BindingError);
}

TEST_F(DialogTest, FieldsGoIntoTheControlsAsNumbers) {
  FieldsDialog dialog;
  EXPECT_EQ(dialog.Text(kCount), "600");
  EXPECT_EQ(dialog.Text(kGain), "0.1");
  EXPECT_EQ(dialog.Text(kShown), "1023");
  EXPECT_EQ(dialog.Bind<QComboBox>(kList).currentText(), "AIC阶次递推");
  // Setting a member does not touch its control; the edits change at the UpdateData(false) below.
  // Index 2 counts in the sorted list, where it is 纯AIC法递推, not in kEntries, where it would be
  // F检验.
  dialog.gain = -2.5e-7;
  dialog.count = -3;
  dialog.method = 2;
  dialog.UpdateData(false);
  EXPECT_EQ(dialog.Text(kGain), "-2.5e-07");
  EXPECT_EQ(dialog.Text(kCount), "-3");
  EXPECT_EQ(dialog.Bind<QComboBox>(kList).currentText(), "纯AIC法递推");
}

TEST_F(DialogTest, ReadingStopsAtTheFirstFieldThatIsNotANumber) {
  // Fields are stored one by one, so those before the refused one keep their new values. With
  // "500", "abc", "12" the count becomes 500, while gain stays 0.1 and steps stays 10 although its
  // text is valid. Spaces around a number and a leading plus are accepted; 99999999999 has only
  // digits but does not fit an int, so it is refused as not an integer.
  struct Case {
    const char* count;
    const char* gain;
    const char* steps;
    bool read;
    int expected_count;
    double expected_gain;
    int expected_steps;
    const char* message;  // nullptr: none
    int focus;
  } cases[] = {
      {"500", " 0.25 ", "12", true, 500, 0.25, 12, nullptr, 0},
      {"-7", "1e-3", "+4", true, -7, 1e-3, 4, nullptr, 0},
      {"500", "abc", "12", false, 500, 0.1, 10, kNotANumberMessage, kGain},
      {"500", "0.3", "", false, 500, 0.3, 10, kNotAnIntegerMessage, kSteps},
      {"5x", "0.3", "12", false, 600, 0.1, 10, kNotAnIntegerMessage, kCount},
      {"1.5", "0.3", "12", false, 600, 0.1, 10, kNotAnIntegerMessage, kCount},
      {"99999999999", "0.3", "12", false, 600, 0.1, 10, kNotAnIntegerMessage, kCount},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.count << " | " << c.gain << " | " << c.steps);
    FieldsDialog dialog;
    dialog.Bind<QLineEdit>(kCount).setText(c.count);
    dialog.Bind<QLineEdit>(kGain).setText(c.gain);
    dialog.Bind<QLineEdit>(kSteps).setText(c.steps);
    // The list is registered last, so method changes from 0 to 1 only if every edit before it was
    // read.
    dialog.Bind<QComboBox>(kList).setCurrentIndex(1);
    modals_.clear();
    EXPECT_EQ(dialog.UpdateData(true), c.read);
    EXPECT_EQ(dialog.count, c.expected_count);
    EXPECT_EQ(dialog.gain, c.expected_gain);
    EXPECT_EQ(dialog.steps, c.expected_steps);
    EXPECT_EQ(dialog.method, c.read ? 1 : 0);  // the list comes after the refused field
    if (c.message == nullptr) {
      EXPECT_THAT(modals_.shown(), IsEmpty());
      continue;
    }
    // The message names the field.
    const char* name = c.focus == kCount ? "the count N" : c.focus == kGain ? "the gain" : "the steps";
    // The std::string makes the comparison one of characters; two plain pointers would compare
    // addresses. ASSERT stops the test here if there is no box, as the lines below index the first
    // one.
    ASSERT_THAT(modals_.texts(),
                ElementsAre(NotANumberText(c.message == std::string(kNotAnIntegerMessage), name)));
    EXPECT_EQ(modals_.shown()[0].caption, "Testprogramm");
    EXPECT_EQ(modals_.shown()[0].owner, &dialog);
    EXPECT_TRUE(modals_.shown()[0].ok_only);
    EXPECT_EQ(dialog.focusWidget(), dialog.Control(c.focus));
  }
}

// The text is built without a dialog, hence a plain TEST without the Qt fixture. The flag selects
// both the first line and the closing words.
TEST(NotANumberText, TheDialogsMessageThenTheFieldsName) {
  EXPECT_EQ(NotANumberText(true, "the white-noise length N"),
            "此项须为整数，请重新输入!\n(the white-noise length N takes a whole number)");
  EXPECT_EQ(NotANumberText(false, "the white-noise mean"),
            "此项须为数值，请重新输入!\n(the white-noise mean takes a number)");
}

TEST_F(DialogTest, ChangesMadeByATransferAreNotHandled) {
  FieldsDialog dialog;
  std::vector<std::string> seen;
  dialog.OnTextChanged(kCount, [&] {
    EXPECT_FALSE(dialog.transferring());
    seen.push_back(dialog.Text(kCount).toStdString());
  });
  dialog.count = 700;
  dialog.UpdateData(false);
  EXPECT_THAT(seen, IsEmpty());
  // clear() is a change made by code too, yet the handler hears it: what silences handlers is a
  // running transfer, not the lack of a key press. The empty text is therefore the first of the
  // three changes seen.
  dialog.Bind<QLineEdit>(kCount).clear();
  QTest::keyClicks(&dialog.Bind<QLineEdit>(kCount), "42");
  EXPECT_THAT(seen, ElementsAre("", "4", "42"));
  // A handler that transfers does not hear its own transfer.
  dialog.OnTextChanged(kSteps, [&] {
    // This reads all the fields, so it relies on the count edit holding a valid number, "42" by
    // now. Typing "0" makes the text 100, which is read, raised to 101 and written back. If the
    // handler heard that write, it would add one again and call itself without end.
    dialog.UpdateData(true);
    dialog.steps += 1;
    dialog.UpdateData(false);
  });
  QTest::keyClicks(&dialog.Bind<QLineEdit>(kSteps), "0");  // "10" + "0"
  EXPECT_EQ(dialog.Text(kSteps), "101");
}

TEST_F(DialogTest, EnterReadsTheFieldsAndEndsTheDialogEscapeEndsIt) {
  {
    // A dialog without a default button: Enter in an edit reads the fields and accepts.
    FieldsDialog dialog;
    dialog.show();
    dialog.Bind<QLineEdit>(kGain).setText("0.5");
    QTest::keyClick(&dialog.Bind<QLineEdit>(kGain), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.gain, 0.5);
  }
  {
    FieldsDialog dialog;
    dialog.show();
    dialog.Bind<QLineEdit>(kGain).setText("zwei");
    modals_.clear();
    // The keypad's Enter is a different key code from Return and has to act the same. The refused
    // field is the gain although the key goes to the count, so the whole dialog is read, and a
    // failed read keeps it open.
    QTest::keyClick(&dialog.Bind<QLineEdit>(kCount), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_THAT(modals_.texts(), ElementsAre(NotANumberText(false, "the gain")));
    EXPECT_TRUE(dialog.isVisible());
  }
  {
    FieldsDialog dialog;
    dialog.show();
    int runs = 0;
    dialog.OnClicked(kRun, [&] { ++runs; });
    dialog.Bind<QPushButton>(kRun).setFocus();
    QTest::keyClick(&dialog.Bind<QPushButton>(kRun), Qt::Key_Return);
    EXPECT_EQ(runs, 1);  // the focused button, not the end of the dialog
    EXPECT_TRUE(dialog.isVisible());
    dialog.Bind<QLineEdit>(kGain).setText("0.5");
    QTest::keyClick(&dialog.Bind<QLineEdit>(kGain), Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    // The edit held 0.5 when Escape was pressed; the old value shows that rejecting reads nothing.
    EXPECT_EQ(dialog.gain, 0.1);
  }
}

TEST_F(DialogTest, EnterPressesTheDefaultButtonWhereverTheFocusIs) {
  // Unlike kTemplate, this one has a default button, so Enter in the edit clicks it and the dialog
  // stays open instead of being accepted.
  constexpr ControlTemplate controls[] = {
      {kCount, ControlKind::kEdit, "", {10, 10, 30, 14}},
      {kRun, ControlKind::kPushButton, "执行", {50, 10, 40, 14}, kDefaultButton},
  };
  Dialog dialog({"", {100, 40}, controls});
  dialog.show();
  int runs = 0;
  dialog.OnClicked(kRun, [&] { ++runs; });
  QTest::keyClick(&dialog.Bind<QLineEdit>(kCount), Qt::Key_Return);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(dialog.Bind<QPushButton>(kRun).isDefault());
}

TEST_F(DialogTest, AboutEntryAndF1RunTheAboutBoxModally) {
  FieldsDialog dialog;
  dialog.AddAboutEntry("关于 Test(&A)...", {"关于 Test", "Test 1.0 版"});
  const QList<QAction*> actions = dialog.system_menu().actions();
  // The menu has one entry, the closing one, before AddAboutEntry adds a separator and the about
  // entry.
  ASSERT_EQ(actions.size(), 3);
  EXPECT_EQ(actions[0]->text(), "关闭(&C)");
  EXPECT_TRUE(actions[1]->isSeparator());
  EXPECT_EQ(actions[2]->text(), "关于 Test(&A)...");

  // The menu entry, F1 and the command number each have to open the box once, which makes the
  // three boxes counted below.
  actions[2]->trigger();
  dialog.show();
  QTest::keyClick(&dialog.Bind<QLineEdit>(kGain), Qt::Key_F1);
  dialog.SystemCommand(kAboutCommand | 0x3);  // the low four bits are the platform's
  ASSERT_EQ(modals_.shown().size(), 3u);
  for (const testing::ShownModal& about : modals_.shown()) {
    EXPECT_EQ(about.caption, "关于 Test");
    EXPECT_EQ(about.text, "Test 1.0 版");
    EXPECT_TRUE(about.has_icon);
    EXPECT_EQ(about.owner, &dialog);
  }
  EXPECT_TRUE(dialog.isVisible());  // closing the about box returns to the dialog

  // 0x100 lies above the four low bits that are ignored, so this does not count as the about
  // command.
  dialog.SystemCommand(kAboutCommand + 0x100);  // another command: nothing
  EXPECT_EQ(modals_.shown().size(), 3u);
  actions[0]->trigger();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(DialogTest, AnEmptyAboutTextAddsNothing) {
  FieldsDialog dialog;
  // It is the menu text that is empty here, not the texts of the box. The command number must then
  // do nothing as well, although no menu entry is involved in sending it.
  dialog.AddAboutEntry("", {"关于 Test", "Test 1.0 版"});
  EXPECT_EQ(dialog.system_menu().actions().size(), 1);
  dialog.SystemCommand(kAboutCommand);
  EXPECT_THAT(modals_.shown(), IsEmpty());
}

TEST_F(DialogTest, RadioStateByIdAndMessagesOfPlainCode) {
  FieldsDialog dialog;
  dialog.SetChecked(kFirst, true);
  EXPECT_TRUE(dialog.IsChecked(kFirst));
  // Clicking one radio button has to clear the other, which SetChecked had set.
  dialog.Bind<QRadioButton>(kSecond).click();
  EXPECT_FALSE(dialog.IsChecked(kFirst));
  EXPECT_TRUE(dialog.IsChecked(kSecond));

  DialogMessageSink sink(dialog);
  // Blank text still gets its box, and tags and the trailing newline reach it unchanged.
  sink.Show("  ");
  sink.Show("<b>cannot open the file :MSerials.txt</b>\n");
  EXPECT_THAT(modals_.texts(), ElementsAre("  ", "<b>cannot open the file :MSerials.txt</b>\n"));
  EXPECT_EQ(modals_.shown()[1].owner, &dialog);
}

TEST_F(DialogTest, ApplicationIconIsDrawnAtEverySize) {
  for (int size : {16, 32, 48}) {
    SCOPED_TRACE(size);
    const QImage image = ApplicationIconPixmap(size).toImage();
    ASSERT_EQ(image.size(), QSize(size, size));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);  // rounded corner
    // For size 16 this is the pixel (12, 4), for 48 (36, 12). Comparing blue with red avoids tying
    // the test to an exact colour.
    const QRgb tile = image.pixel(size * 3 / 4, size / 4);
    EXPECT_GT(qBlue(tile), qRed(tile));  // the blue tile
  }
  EXPECT_FALSE(ApplicationIcon().pixmap(32).isNull());
}

}  // namespace
}  // namespace sysid::gui
