/*
 * Operates KorvaneDlg through its real widgets, looked up by control id, while a recorder notes
 * and closes the message boxes that would otherwise wait for a user. Edits of the register length
 * n and the data length N run the dialog's handlers at once, so the order in which a test fills
 * the fields matters. Runs work in a temporary folder, and the tests judge them by the files
 * there, the messages, the focus and the curve that dialog and chart share. One test compares the
 * dialog with the JSON of the windowless command for every method.
 */
#include "korvane_dlg.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "korvane_cli.h"
#include "testing/field_fuzz.h"
#include "testing/folder_contents.h"
#include "testing/modal_recorder.h"
#include "testing/qt_application.h"
#include "testing/screenshot.h"
#include "testing/shown_results.h"
#include "testing/temp_dir.h"

namespace sysid::korvane {
namespace {

using ::sysid::testing::ReadFile;
using ::sysid::testing::TempDir;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using gui::testing::ModalRecorder;

// Members are built in order and destroyed in reverse: the recorder is there before the dialog can
// show a message, and the folder outlives the dialog that works in it.
class KorvaneDlgTest : public gui::testing::QtTest {
 protected:
  // GoogleTest calls this after the members, the dialog included, have been constructed.
  void SetUp() override { QCoreApplication::setApplicationName("Korvane"); }

  QLineEdit& Edit(int id) { return dialog_.Bind<QLineEdit>(id); }
  std::string Text(int id) { return Edit(id).text().toStdString(); }
  // Replaces the edit's text by typing `text` over it.
  void Type(int id, const char* text) {
    // The first key replaces the selection and every key is a change of its own, so typing "11"
    // would pass through n = 1 and raise its message. Tests that need a single change call setText
    // instead.
    Edit(id).selectAll();
    QTest::keyClicks(&Edit(id), text);
  }
  void ChooseMethod(const char* entry) {
    auto& list = dialog_.Bind<QComboBox>(kMethodListId);
    // An entry that is not in the list gives index -1, which clears the selection. The dialog
    // reads the list only with its next transfer of the fields.
    list.setCurrentIndex(list.findText(QString::fromUtf8(entry)));
  }
  // click() runs the handler before it returns, so files, messages and panes can be checked on the
  // next line.
  void Run() { dialog_.Bind<QPushButton>(kRunButtonId).click(); }
  gui::StaticGraph& Graph(int id) { return dialog_.Bind<gui::StaticGraph>(id); }
  gui::UpDownControl& Spin(int id) { return dialog_.Bind<gui::UpDownControl>(id); }

  // Sees and closes every message box of a test.
  ModalRecorder modals_;
  TempDir dir_;
  KorvaneDlg dialog_{dir_.path()};
};

TEST_F(KorvaneDlgTest, StartsWithTheDefaultsAndNoResults) {
  EXPECT_EQ(Text(kMeanEditId), "0");
  EXPECT_EQ(Text(kVarianceEditId), "0.1");
  EXPECT_EQ(Text(kLengthEditId), "600");
  EXPECT_EQ(Text(kRegisterEditId), "10");
  EXPECT_EQ(Text(kSequenceLengthEditId), "1023");
  EXPECT_EQ(Text(kStartEditId), "63");
  EXPECT_TRUE(Edit(kSequenceLengthEditId).isReadOnly());
  EXPECT_EQ(dialog_.focusWidget(), &Edit(kRegisterEditId));  // the first control that takes the focus

  const auto& list = dialog_.Bind<QComboBox>(kMethodListId);
  EXPECT_EQ(list.currentText(), "AIC阶次递推");
  ASSERT_EQ(list.count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list.itemText(i).toStdString(), kMethodEntries[i]);

  EXPECT_EQ(Spin(kStartSpinId).buddy(), &Edit(kStartEditId));
  EXPECT_EQ(Spin(kStartSpinId).lower(), 1);
  // The upper end is Mlen - N, here 1023 - 600 = 423.
  EXPECT_EQ(Spin(kStartSpinId).upper(), 423);
  EXPECT_EQ(Spin(kRegisterSpinId).buddy(), &Edit(kRegisterEditId));
  EXPECT_EQ(Spin(kRegisterSpinId).lower(), 1);
  EXPECT_EQ(Spin(kRegisterSpinId).upper(), 13);

  // The graphs have no mode until data or text is set, which tells an untouched pane from one that
  // shows an empty result.
  for (int id : {kReferencePaneId, kEstimatePaneId, kErrorPaneId, kCurveChartId}) {
    EXPECT_EQ(Graph(id).mode(), gui::StaticGraph::kNoMode) << id;
  }
  EXPECT_EQ(dialog_.curve(), nullptr);
  EXPECT_FALSE(dialog_.windowIcon().isNull());
  EXPECT_EQ(dialog_.windowTitle(), "AIC准则加模型阶次递推辨识算法");
}

TEST_F(KorvaneDlgTest, AboutEntryBelowASeparatorOpensTheAboutBox) {
  const QList<QAction*> actions = dialog_.system_menu().actions();
  // Has to stop the test when it fails, since the next lines index the last two actions.
  ASSERT_GE(actions.size(), 2);
  EXPECT_TRUE(actions[actions.size() - 2]->isSeparator());
  EXPECT_EQ(actions.back()->text(), "关于 Korvane(&A)...");
  actions.back()->trigger();
  ASSERT_EQ(modals_.shown().size(), 1u);
  EXPECT_EQ(modals_.shown()[0].caption, "关于 Korvane");
  EXPECT_EQ(modals_.shown()[0].text, "Korvane 1.0 版");
  EXPECT_TRUE(modals_.shown()[0].has_icon);
}

TEST_F(KorvaneDlgTest, RegisterLengthNineIsTooShortForTheNoiseAndPinsTheStart) {
  // One key makes one change and so exactly one message: 2^9 - 1 = 511 is less than the 600 values
  // of noise.
  Type(kRegisterEditId, "9");
  EXPECT_THAT(modals_.texts(), ElementsAre("M序列长度小于白噪声长度，请重新输入!"));
  EXPECT_EQ(modals_.shown()[0].caption, "Korvane");
  EXPECT_EQ(Text(kSequenceLengthEditId), "511");
  EXPECT_EQ(Text(kStartEditId), "1");
  EXPECT_EQ(Spin(kStartSpinId).lower(), 1);
  EXPECT_EQ(Spin(kStartSpinId).upper(), 1);
  // With the range pinned to 1 .. 1, a step has nowhere to go, not even by wrapping.
  Spin(kStartSpinId).Step(+1);
  EXPECT_EQ(Text(kStartEditId), "1");

  // Back to 10: Mlen 1023 again, the spin covers 1 .. 423 from where it was.
  modals_.clear();
  // The arrow key steps the spin from 9 to 10 in one change. Typing "10" would pass through 1 and
  // bring the message back.
  QTest::keyClick(&Edit(kRegisterEditId), Qt::Key_Up);
  EXPECT_THAT(modals_.shown(), IsEmpty());
  EXPECT_EQ(Text(kSequenceLengthEditId), "1023");
  EXPECT_EQ(Spin(kStartSpinId).upper(), 423);
  EXPECT_EQ(Text(kStartEditId), "1");
}

TEST_F(KorvaneDlgTest, DataLengthChangesSendTheStartBackToOne) {
  Edit(kLengthEditId).setText("500");
  EXPECT_THAT(modals_.shown(), IsEmpty());
  EXPECT_EQ(Text(kStartEditId), "1");
  // 1023 - 500 = 523. The next length, 1100, exceeds 1023, so the range shrinks to 1 .. 1 after
  // the message.
  EXPECT_EQ(Spin(kStartSpinId).upper(), 523);
  Edit(kLengthEditId).setText("1100");
  EXPECT_THAT(modals_.texts(), ElementsAre("M序列长度小于数据组数，请重新输入!"));
  EXPECT_EQ(Spin(kStartSpinId).upper(), 1);
  EXPECT_EQ(Text(kSequenceLengthEditId), "1023");  // read back, not computed again
}

TEST_F(KorvaneDlgTest, RegisterLengthSpinWrapsAtBothEnds) {
  // Set in one change, because a typed "13" would pass through "1" and add a message to those
  // counted at the end.
  Edit(kRegisterEditId).setText("13");
  EXPECT_EQ(Text(kSequenceLengthEditId), "8191");
  // Stepping up from 13 wraps to 1, where Mlen is 2^1 - 1 = 1 and too short for 600 values;
  // stepping down from 1 returns to 13 and 8191.
  QTest::mouseClick(Spin(kRegisterSpinId).up_button(), Qt::LeftButton);
  EXPECT_EQ(Text(kRegisterEditId), "1");
  EXPECT_EQ(Text(kSequenceLengthEditId), "1");
  QTest::mouseClick(Spin(kRegisterSpinId).down_button(), Qt::LeftButton);
  EXPECT_EQ(Text(kRegisterEditId), "13");
  EXPECT_EQ(Text(kSequenceLengthEditId), "8191");
  // Only n = 1 left Mlen below N.
  EXPECT_THAT(modals_.texts(), ElementsAre("M序列长度小于白噪声长度，请重新输入!"));
}

TEST_F(KorvaneDlgTest, RunRefusesLengthsAndStartsItCannotUse) {
  // The cases stand on both sides of the limits: 1022 is the longest N below Mlen 1023, 10 is one
  // less than the shortest, and 424 is one more than 1023 - 600. The run takes a start of 0,
  // although the spin begins at 1.
  struct Case {
    const char* length;
    const char* start;
    const char* message;  // its beginning; nullptr: the run goes ahead
    int focus;
  } cases[] = {
      {"1023", "1", "数据长度的值必须小于M序列长度，请输入一个小于1023的数值!", kLengthEditId},
      {"1022", "1", nullptr, 0},
      // No regression rows, or a record that does not lie inside the
      // sequence: refused, not read outside it.
      {"10", "1", "the white-noise length N must be 11 to 1022, not 10", kLengthEditId},
      {"600", "-1", "the start position p must be 0 to 423, not -1", kStartEditId},
      {"600", "424", "the start position p must be 0 to 423, not 424", kStartEditId},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    // The accepted case leaves this file behind; without removing it, the later refusals could not
    // be told from runs by its absence.
    std::filesystem::remove(dir_ / kMSequenceFileName);
    // The length goes in first, because changing it sends the start back to 1 and would overwrite
    // a start entered earlier.
    Edit(kLengthEditId).setText(c.length);
    Edit(kStartEditId).setText(c.start);
    // Puts the focus away from the edits, so that finding it in one afterwards shows that the
    // refusal moved it there.
    dialog_.Bind<QPushButton>(kRunButtonId).setFocus();
    modals_.clear();
    // Keeps the old table alive, so a new curve cannot take its address and the comparisons below
    // tell the two apart even if their numbers are equal.
    const gui::ChartTable before = dialog_.curve();
    Run();
    if (c.message != nullptr) {
      ASSERT_EQ(modals_.texts().size(), 1u);
      EXPECT_THAT(modals_.texts()[0], StartsWith(c.message));
      EXPECT_EQ(dialog_.focusWidget(), &Edit(c.focus));
      EXPECT_FALSE(std::filesystem::exists(dir_ / kMSequenceFileName));
      EXPECT_EQ(Graph(kCurveChartId).data(), before);
    } else {
      EXPECT_THAT(modals_.texts(), IsEmpty());
      EXPECT_TRUE(std::filesystem::exists(dir_ / kMSequenceFileName));
      EXPECT_NE(Graph(kCurveChartId).data(), before);
      EXPECT_EQ(Graph(kCurveChartId).mode(), 1);
    }
  }
}

// With no M-sequence Mlen is 0, which N = 600 also exceeds. A single message is expected all the
// same, both at the edit and at the run: the register length is named, not the data length.
TEST_F(KorvaneDlgTest, RegisterLengthWithoutASequenceShowsNoLengthAndTheRunRefusesIt) {
  for (const char* n : {"14", "0", "-3", "31"}) {
    SCOPED_TRACE(n);
    modals_.clear();
    Edit(kRegisterEditId).setText(n);
    EXPECT_THAT(modals_.texts(), ElementsAre(std::string("the register length n must be 1 to 13, not ") + n));
    EXPECT_EQ(Text(kSequenceLengthEditId), "0");
    EXPECT_EQ(Spin(kStartSpinId).upper(), 1);
    modals_.clear();
    dialog_.Bind<QPushButton>(kRunButtonId).setFocus();
    Run();
    EXPECT_THAT(modals_.texts(), ElementsAre(std::string("the register length n must be 1 to 13, not ") + n));
    EXPECT_EQ(dialog_.focusWidget(), &Edit(kRegisterEditId));
    EXPECT_FALSE(std::filesystem::exists(dir_ / kMSequenceFileName));
  }
}

TEST_F(KorvaneDlgTest, AChangeWhoseFieldsCannotBeReadStopsAfterNamingTheField) {
  Edit(kStartEditId).setText("40");
  modals_.clear();
  // N holds no number: the change of n names it and leaves every edit as typed.
  Edit(kLengthEditId).setText("6oo");
  EXPECT_THAT(modals_.texts(), ElementsAre(gui::NotANumberText(true, "the white-noise length N")));
  modals_.clear();
  // The transfer reads N first and stops at its text, so the handler returns before working out
  // 2^11 - 1 = 2047. The focus goes to N although n was the edit that changed.
  Edit(kRegisterEditId).setText("11");
  EXPECT_THAT(modals_.texts(), ElementsAre(gui::NotANumberText(true, "the white-noise length N")));
  EXPECT_EQ(Text(kLengthEditId), "6oo");
  EXPECT_EQ(Text(kSequenceLengthEditId), "1023");  // not worked out from the values left
  EXPECT_EQ(Text(kStartEditId), "40");
  EXPECT_EQ(dialog_.focusWidget(), &Edit(kLengthEditId));
}

TEST_F(KorvaneDlgTest, EveryNumericFieldTakesAnyTextWithoutHarm) {
  // The mean and the variance have no change handler, so their texts are first read when the run
  // button is clicked; the other three can also be named by the handlers of n and N.
  const struct {
    int id;
    bool whole_number;
  } fields[] = {{kMeanEditId, false}, {kVarianceEditId, false}, {kLengthEditId, true},
                {kRegisterEditId, true}, {kStartEditId, true}};
  // The dialog's own messages of a change of n or N.
  const std::set<std::string> own = {"M序列长度小于白噪声长度，请重新输入!",
                                     "M序列长度小于数据组数，请重新输入!"};
  // Accepts the range and number refusals and the one that names Mlen, of which only the beginning
  // is compared because the number in it varies.
  const auto refuses = [](const std::string& message) {
    return gui::testing::IsFieldRefusal(message) || message.starts_with("数据长度的值必须小于M序列长度");
  };
  gui::testing::FuzzFigures figures("Korvane");
  for (const auto& field : fields) {
    for (const char* text : gui::testing::FuzzTexts()) {
      SCOPED_TRACE(::testing::Message() << "field " << field.id << ": \"" << text << "\"");
      // Each text gets a fresh folder and dialog, so one that was accepted cannot leave values,
      // files or a curve for the next.
      const TempDir dir;
      KorvaneDlg dialog(dir.path());
      auto& edit = dialog.Bind<QLineEdit>(field.id);
      modals_.clear();
      edit.setText(QString::fromUtf8(text));
      for (const std::string& message : modals_.texts()) {
        EXPECT_TRUE(refuses(message) || own.contains(message)) << message;
      }
      modals_.clear();
      // Taken after the edit and before the click, so that any difference in the folder comes from
      // the run.
      const gui::testing::FolderContents before = gui::testing::ContentsOf(dir.path());
      const auto start = std::chrono::steady_clock::now();
      dialog.Bind<QPushButton>(kRunButtonId).click();
      const auto took = std::chrono::steady_clock::now() - start;
      figures.Count(took, std::to_string(field.id) + " \"" + text + "\"");
      // Bounds each run, so that an accepted number cannot make the dialog hang unnoticed.
      EXPECT_LT(took, std::chrono::seconds(3));

      const std::vector<std::string> shown = modals_.texts();
      // True means that the text was refused. The new dialog then still has no curve, whereas a
      // run that went ahead must have left one.
      if (gui::testing::ExpectAnswerToTyped(shown, text, field.whole_number, dialog, edit, refuses,
                                            dir.path(), before)) {
        EXPECT_EQ(dialog.curve(), nullptr);
      } else {
        // The run went ahead; a singular matrix is the one thing it may say.
        for (const std::string& message : shown) EXPECT_THAT(message, ::testing::HasSubstr("singular"));
        EXPECT_NE(dialog.curve(), nullptr);
      }
    }
  }
  // 2 << 20 kilobytes are 2 GiB.
  EXPECT_LT(gui::testing::PeakResidentKilobytes(), 2 << 20);
}

TEST_F(KorvaneDlgTest, FTestEntryRunsTheFTest) {
  ChooseMethod("F检验");
  Run();
  EXPECT_TRUE(std::filesystem::exists(dir_ / "t_f.txt"));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "sita_f.txt"));
  // The absence of this file shows that the list's choice reached the run and the default method
  // did not run as well.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "sita_aic.txt"));
  EXPECT_EQ(dialog_.fields().method, kFTestIndex);
  EXPECT_EQ(Graph(kCurveChartId).count(), 10);  // the losses of orders 1 .. 10
}

TEST_F(KorvaneDlgTest, AWordStopsTheTransferAndTheRun) {
  Edit(kLengthEditId).setText("500");
  Edit(kMeanEditId).setText("null");
  // Changing the variance triggers no transfer, so 0.5 stands only in the edit when the run
  // starts, and the transfer stops at the mean before reaching it.
  Edit(kVarianceEditId).setText("0.5");
  modals_.clear();
  Run();
  EXPECT_THAT(modals_.texts(), ElementsAre(gui::NotANumberText(false, "the white-noise mean")));
  EXPECT_EQ(dialog_.focusWidget(), &Edit(kMeanEditId));
  // N came before the mean and is read; the variance after it keeps 0.1.
  EXPECT_EQ(dialog_.fields().length, 500);
  EXPECT_EQ(dialog_.fields().variance, 0.1);
  // The run stopped there: nothing was generated with the stale values.
  EXPECT_FALSE(std::filesystem::exists(dir_ / kWhiteNoiseFileName));
  // Neither signal file exists, so the run ended before KorvaneRun wrote anything, not halfway
  // through.
  EXPECT_FALSE(std::filesystem::exists(dir_ / kMSequenceFileName));
  EXPECT_EQ(dialog_.curve(), nullptr);
}

TEST_F(KorvaneDlgTest, RunShowsWhatTheWindowlessRunPrints) {
  struct Case {
    const char* method;
    const char* entry;
  } cases[] = {{"aic", "AIC阶次递推"}, {"ftest", "F检验"}, {"pureaic", "纯AIC法递推"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    // The windowless run has its own folder, so neither side can read signal files written by the
    // other.
    TempDir windowless;
    std::ostringstream out, err;
    ASSERT_EQ(RunKorvaneCommand({"--run", "--json", "--method", c.method, "--length", "500", "--start",
                                 "40", "--register", "11", "--mean", "0.05", "--variance", "0.2"},
                                windowless.path(), out, err),
              0)
        << err.str();

    // n comes first, so that Mlen is 2047 before the lengths are compared, and the start follows
    // N, whose change would reset it to 1. In this order no message appears.
    Edit(kRegisterEditId).setText("11");
    Edit(kLengthEditId).setText("500");
    Edit(kStartEditId).setText("40");
    Edit(kMeanEditId).setText("0.05");
    Edit(kVarianceEditId).setText("0.2");
    ChooseMethod(c.entry);
    Run();
    EXPECT_THAT(modals_.shown(), IsEmpty());

    gui::testing::ExpectDialogShowsJson(dialog_, out.str());
    EXPECT_EQ(Graph(kCurveChartId).data(), dialog_.curve());
  }
}

TEST_F(KorvaneDlgTest, ARunThatCannotReadItsSignalsLeavesTheResults) {
  Run();
  const std::string panes = Graph(kEstimatePaneId).text();
  const gui::ChartTable curve = dialog_.curve();
  // Without a first curve, the comparison at the end would hold trivially between two empty
  // tables.
  ASSERT_NE(curve, nullptr);
  // The white-noise file becomes a folder: the method cannot read it.
  std::filesystem::remove(dir_ / kWhiteNoiseFileName);
  std::filesystem::create_directory(dir_ / kWhiteNoiseFileName);
  Run();
  // The text and the very same table are still shown: a run that does not complete never reaches
  // the step that replaces them.
  EXPECT_EQ(Graph(kEstimatePaneId).text(), panes);
  EXPECT_EQ(Graph(kCurveChartId).data(), curve);
}

TEST_F(KorvaneDlgTest, DialogAfterARunShowsEveryControl) {
  Run();
  const QImage image = dialog_.grab().toImage();
  // Equal sizes mean that one image pixel is one widget pixel, so the chart's geometry can be used
  // directly as the area to search for red.
  ASSERT_EQ(image.size(), dialog_.size());
  // The AIC curve's red dots are in the chart.
  EXPECT_TRUE(gui::testing::HasColour(image, Graph(kCurveChartId).geometry(), qRgb(255, 0, 0)));
  EXPECT_TRUE(gui::testing::KeepScreenshotIfAsked(image, "korvane_dialog.png"));
}

}  // namespace
}  // namespace sysid::korvane
