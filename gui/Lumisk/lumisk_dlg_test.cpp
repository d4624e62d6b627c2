/*
 * Drives the dialog as a user would, by typing into its edits, clicking its buttons and
 * double-clicking its window, and checks the panes, the chart, the recorded message boxes and the
 * files in a temporary folder. The run button reads the signal files that the other two buttons
 * write, so a test that needs results presses those first. Whether the chart shows the run's own
 * table or one built by a double-click is told by comparing table pointers. One test feeds unusual
 * texts to the numeric fields, another holds the dialog against the windowless run, and a third
 * follows the lifetime of the tables through weak pointers.
 */
#include "lumisk_dlg.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lumisk_cli.h"
#include "testing/field_fuzz.h"
#include "testing/folder_contents.h"
#include "testing/modal_recorder.h"
#include "testing/qt_application.h"
#include "testing/screenshot.h"
#include "testing/shown_results.h"
#include "testing/temp_dir.h"

namespace sysid::lumisk {
namespace {

using ::sysid::testing::ReadFile;
using ::sysid::testing::TempDir;
using ::sysid::testing::WriteFile;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using gui::testing::ModalRecorder;

class LumiskDlgTest : public gui::testing::QtTest {
 protected:
  void SetUp() override { QCoreApplication::setApplicationName("Lumisk"); }

  QLineEdit& Edit(int id) { return dialog_->Bind<QLineEdit>(id); }
  std::string Text(int id) { return Edit(id).text().toStdString(); }
  // QAbstractButton covers push buttons and radio buttons alike. click() calls the handler
  // directly, so its effects can be checked on the next line.
  void Press(int id) { dialog_->Bind<QAbstractButton>(id).click(); }
  gui::StaticGraph& Graph(int id) { return dialog_->Bind<gui::StaticGraph>(id); }
  // Both signal files, then the run.
  void GenerateAndRun() {
    Press(kWhiteNoiseButtonId);
    Press(kMSequenceButtonId);
    Press(kRunButtonId);
  }
  // A left double-click where a user would give it: on the window, at
  // `where` in the dialog, so that it reaches whatever lies there.
  void DoubleClick(QPoint where) {
    // windowHandle() is null until the dialog has a native window, so Show() has to come before
    // the first double-click.
    QTest::mouseDClick(dialog_->windowHandle(), Qt::LeftButton, {}, where);
  }
  QPoint ChartCentre() { return Graph(kOutputChartId).geometry().center(); }
  // Column `column` of the table the chart shows.
  std::vector<int> Shown(int column) {
    const gui::StaticGraph& chart = Graph(kOutputChartId);
    std::vector<int> values;
    // The table is stored row by row, so a column is read with a step of kSeries.
    for (int k = 0; k < chart.count(); ++k) values.push_back(chart.data()[k * kSeries + column]);
    return values;
  }
  // Takes as many rows as the chart shows, not as many as the run has, so that it can be compared
  // with Shown() after the view has been shortened. The chart must not show more rows than the
  // run's table holds.
  std::vector<int> RunColumn(int column) {
    std::vector<int> values;
    for (int k = 0; k < Graph(kOutputChartId).count(); ++k) {
      values.push_back(dialog_->run_table()[k * kSeries + column]);
    }
    return values;
  }
  void Show() {
    dialog_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
  }

  ModalRecorder modals_;  // sees and closes every message box of a test
  TempDir dir_;
  // Declared last because it is built from dir_; it is also destroyed first, while the folder and
  // the recorder still exist.
  std::unique_ptr<LumiskDlg> dialog_ = std::make_unique<LumiskDlg>(dir_.path());
};

TEST_F(LumiskDlgTest, StartsWithTheDefaultsAndModelOne) {
  EXPECT_EQ(Text(kMeanEditId), "0");
  EXPECT_EQ(Text(kVarianceEditId), "0.1");
  EXPECT_EQ(Text(kLengthEditId), "600");
  EXPECT_EQ(Text(kRegisterEditId), "10");
  // 2^10 - 1, from the register length 10 above.
  EXPECT_EQ(Text(kSequenceLengthEditId), "1023");
  EXPECT_EQ(Text(kStartEditId), "103");
  EXPECT_TRUE(Edit(kSequenceLengthEditId).isReadOnly());
  EXPECT_TRUE(dialog_->IsChecked(kModelOneRadioId));
  EXPECT_FALSE(dialog_->IsChecked(kModelTwoRadioId));
  EXPECT_TRUE(dialog_->fields().model_one);
  EXPECT_TRUE(dialog_->Bind<QPushButton>(kRunButtonId).isDefault());

  const auto& spin = dialog_->Bind<gui::UpDownControl>(kStartSpinId);
  EXPECT_EQ(spin.buddy(), &Edit(kStartEditId));
  EXPECT_EQ(spin.lower(), 0);
  // 1023 - 600 = 423, the last start position from which N samples still lie within the sequence.
  EXPECT_EQ(spin.upper(), 423);

  EXPECT_EQ(dialog_->run_table(), nullptr);
  EXPECT_EQ(dialog_->windowTitle(), "一次完成增广最小二乘法——模型阶次递推——AIC准则");
  EXPECT_FALSE(dialog_->windowIcon().isNull());
  EXPECT_EQ(dialog_->system_menu().actions().back()->text(), "关于 Lumisk(&A)...");
  dialog_->SystemCommand(gui::kAboutCommand);
  ASSERT_EQ(modals_.shown().size(), 1u);
  EXPECT_EQ(modals_.shown()[0].caption, "关于 Lumisk");
  EXPECT_EQ(modals_.shown()[0].text, "Lumisk 1.0 版");
}

TEST_F(LumiskDlgTest, SignalButtonsWriteTheTypedSignals) {
  Edit(kRegisterEditId).setText("8");
  Press(kMSequenceButtonId);
  // 2^8 - 1 = 255. The button writes the new length back into the read-only edit.
  EXPECT_EQ(Text(kSequenceLengthEditId), "255");
  EXPECT_EQ(ReadFile(dir_ / kMSequenceFileName), FormatMSequence(MSequenceValues(8)));

  Edit(kLengthEditId).setText("300");
  Edit(kMeanEditId).setText("1.5");
  Edit(kVarianceEditId).setText("0.2");
  // N = 300 is more than the 255 values of the sequence, but that is a matter for the run: the
  // noise button writes its file without a message.
  Press(kWhiteNoiseButtonId);
  EXPECT_EQ(ReadFile(dir_ / kWhiteNoiseFileName), FormatWhiteNoise(WhiteNoiseValues(300, 1.5, 0.2)));
  EXPECT_THAT(modals_.shown(), IsEmpty());
}

TEST_F(LumiskDlgTest, RunBeforeAnySignalFileChangesNothingVisible) {
  Show();
  const QImage before = dialog_->grab().toImage();
  Press(kRunButtonId);
  // Absent signal files end the run early and in silence here, while the windowless run names the
  // file it cannot open.
  EXPECT_THAT(modals_.shown(), IsEmpty());
  EXPECT_EQ(dialog_->grab().toImage(), before);
  EXPECT_EQ(Graph(kParametersPaneId).mode(), gui::StaticGraph::kNoMode);
  EXPECT_EQ(Graph(kOutputChartId).data(), nullptr);
  // Nor does a double-click without a run.
  DoubleClick(ChartCentre());
  EXPECT_EQ(Graph(kOutputChartId).data(), nullptr);
}

TEST_F(LumiskDlgTest, StartBeyondTheSequenceIsRefused) {
  Edit(kStartEditId).setText("424");
  GenerateAndRun();
  // 424 + 600 = 1024 is one more than the 1023 values available. There is a single message
  // although three buttons were pressed: the two signal buttons accept this start position.
  EXPECT_THAT(modals_.texts(), ElementsAre(kLengthCheckMessage));
  EXPECT_EQ(Graph(kOutputChartId).data(), nullptr);
}

TEST_F(LumiskDlgTest, EachButtonRefusesAFieldOutOfRangeWithTheCursorInIt) {
  Press(kWhiteNoiseButtonId);
  Press(kMSequenceButtonId);
  // Valid signal files are in place before the cases start. The snapshot shows afterwards that no
  // refused press has rewritten or added a file.
  const gui::testing::FolderContents pressed = gui::testing::ContentsOf(dir_.path());
  struct Case {
    int edit;
    const char* text;
    int button;
    std::string message;
  } cases[] = {
      {kVarianceEditId, "-1", kWhiteNoiseButtonId, "the white-noise variance must be 0 to 1000000, not -1"},
      {kLengthEditId, "0", kWhiteNoiseButtonId, "the white-noise length N must be 11 to 8191, not 0"},
      {kLengthEditId, "999999999", kWhiteNoiseButtonId,
       "the white-noise length N must be 11 to 8191, not 999999999"},
      {kRegisterEditId, "14", kMSequenceButtonId, "the register length n must be 1 to 13, not 14"},
      {kRegisterEditId, "31", kRunButtonId, "the register length n must be 1 to 13, not 31"},
      {kStartEditId, "-1", kRunButtonId, "the start position p must not be negative, not -1"},
      {kLengthEditId, "10", kRunButtonId, "the white-noise length N must be 11 to 8191, not 10"},
      // The noise file holds the 600 values of the press before.
      {kLengthEditId, "700", kRunButtonId,
       "WhiteNoise2.txt: holds 600 numbers, 700 are needed; write it again for these fields"},
      {kMeanEditId, "abc", kWhiteNoiseButtonId, gui::NotANumberText(false, "the white-noise mean")},
      {kStartEditId, "1.5", kRunButtonId, gui::NotANumberText(true, "the start position p")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const std::string old_text = Text(c.edit);
    Edit(c.edit).setText(c.text);
    // Moves the focus away from the edit, so that finding it there after the press is the work of
    // the refusal.
    dialog_->Bind<QPushButton>(c.button).setFocus();
    modals_.clear();
    Press(c.button);
    EXPECT_THAT(modals_.texts(), ElementsAre(c.message));
    EXPECT_EQ(Text(kSequenceLengthEditId), "1023");  // no length for a refused n
    EXPECT_EQ(gui::testing::ContentsOf(dir_.path()), pressed);
    // N = 700 is within its range and fits the sequence, since 103 + 700 = 803 is below 1023. It
    // is refused because the noise file is too short, which is not a fault of one field, so no
    // cursor position is expected.
    const bool named_by_the_check = c.edit != kLengthEditId || c.text != std::string("700");
    if (named_by_the_check) {
      EXPECT_EQ(dialog_->focusWidget(), &Edit(c.edit));
    }
    // The next case must again have a single bad field, or its message could come from this one.
    Edit(c.edit).setText(QString::fromStdString(old_text));
  }
  EXPECT_EQ(Graph(kOutputChartId).data(), nullptr);
}

TEST_F(LumiskDlgTest, EveryNumericFieldTakesAnyTextWithoutHarm) {
  const struct {
    int id;
    bool whole_number;
  } fields[] = {{kMeanEditId, false}, {kVarianceEditId, false}, {kLengthEditId, true},
                {kRegisterEditId, true}, {kStartEditId, true}};
  // The refusals accepted here are a field's own check, the length check of the run and a signal
  // file with too few numbers for the typed fields.
  const auto refuses = [](const std::string& message) {
    return gui::testing::IsFieldRefusal(message) || message == kLengthCheckMessage ||
           message.find(" are needed; write it again") != std::string::npos;
  };
  gui::testing::FuzzFigures figures("Lumisk");
  for (int button : {kWhiteNoiseButtonId, kMSequenceButtonId, kRunButtonId}) {
    for (const auto& field : fields) {
      for (const char* text : gui::testing::FuzzTexts()) {
        SCOPED_TRACE(::testing::Message() << "button " << button << ", field " << field.id << ": \""
                                          << text << "\"");
        // A new folder and a new dialog for each text: run_table() starts out null, and neither a
        // file nor a field value carries over from the text before.
        const TempDir dir;
        LumiskDlg dialog(dir.path());
        // The signal files of the defaults, as the two buttons write them.
        WriteFile(dir / kMSequenceFileName, FormatMSequence(MSequenceValues(10)));
        WriteFile(dir / kWhiteNoiseFileName, FormatWhiteNoise(WhiteNoiseValues(600, 0.0, 0.1)));
        auto& edit = dialog.Bind<QLineEdit>(field.id);
        edit.setText(QString::fromUtf8(text));
        modals_.clear();
        // Taken after the signal files are written, so a refused press can be held to leaving them
        // as they are.
        const gui::testing::FolderContents before = gui::testing::ContentsOf(dir.path());
        const auto start = std::chrono::steady_clock::now();
        dialog.Bind<QPushButton>(button).click();
        const auto took = std::chrono::steady_clock::now() - start;
        figures.Count(took, std::to_string(button) + " " + std::to_string(field.id) + " \"" + text + "\"");
        EXPECT_LT(took, std::chrono::seconds(3));

        const std::vector<std::string> shown = modals_.texts();
        // This branch is for a press that was refused, which must not have produced a table. The
        // other is for a text that was taken as a number and acted on.
        if (gui::testing::ExpectAnswerToTyped(shown, text, field.whole_number, dialog, edit,
                                              refuses, dir.path(), before)) {
          EXPECT_EQ(dialog.run_table(), nullptr);
        } else {
          // The press went ahead; a singular matrix is the one thing a run may say.
          for (const std::string& message : shown) EXPECT_THAT(message, StartsWith("warning: "));
          // A run that went ahead must have got as far as its table; the signal buttons do not
          // make one.
          if (button == kRunButtonId) {
            EXPECT_NE(dialog.run_table(), nullptr);
          }
        }
      }
    }
  }
  // The peak is in kilobytes, so 2 << 20 is 2 GiB. It bounds the whole process, so a text that
  // made a field ask for a huge table would show here.
  EXPECT_LT(gui::testing::PeakResidentKilobytes(), 2 << 20);
}

TEST_F(LumiskDlgTest, ASingularFitShowsItsResultsAndSaysTheyMeanNothing) {
  // Noise-free records give the CARMA pass a singular normal matrix.
  Edit(kVarianceEditId).setText("0");
  GenerateAndRun();
  ASSERT_EQ(modals_.texts().size(), 1u);
  EXPECT_THAT(modals_.texts()[0], StartsWith("warning: "));
  // A warning differs from a refusal: the panes and the chart are filled before the message is
  // shown.
  EXPECT_EQ(Graph(kOutputChartId).data(), dialog_->run_table());
  EXPECT_EQ(Graph(kEstimatesPaneId).mode(), gui::StaticGraph::kTextMode);
}

TEST_F(LumiskDlgTest, DoubleClicksHideEachCurveInTurnThenShowAllThree) {
  Show();
  GenerateAndRun();
  ASSERT_NE(dialog_->run_table(), nullptr);
  EXPECT_EQ(Graph(kOutputChartId).data(), dialog_->run_table());
  EXPECT_EQ(dialog_->curve_selector(), 3);
  // What a hidden column looks like: its values are left at 0. The selector stands at 3 after a
  // run and goes up by one per double-click, and its remainder by 4 is the hidden column: 4 gives
  // 0, 5 gives 1, 6 gives 2, 7 gives 3 (none), 8 gives 0 again.
  const std::vector<int> zeros(600, 0);
  // Hidden column after each double-click; 3 shows all.
  for (int hidden : {0, 1, 2, 3, 0}) {
    SCOPED_TRACE(hidden);
    // On the chart and beside it: both reach the dialog.
    DoubleClick(hidden % 2 == 0 ? ChartCentre() : QPoint(5, 5));
    // Holds for the turn that shows all three curves too: the chart then has a copy with equal
    // values, not the run's table itself.
    EXPECT_NE(Graph(kOutputChartId).data(), dialog_->run_table());
    for (int column = 0; column < kSeries; ++column) {
      EXPECT_EQ(Shown(column), column == hidden ? zeros : RunColumn(column)) << column;
    }
  }
  EXPECT_THAT(modals_.shown(), IsEmpty());
  // The eighth double-click of a model-one run shows the two blanks.
  for (int i = 0; i < 3; ++i) DoubleClick(QPoint(5, 5));
  // Five double-clicks in the loop and three here take the selector from 3 to 11.
  EXPECT_EQ(dialog_->curve_selector(), 11);
  EXPECT_THAT(modals_.texts(), ElementsAre("  "));
  // A refused run with a longer N leaves the run's table of 600 rows, and
  // the next double-click builds its table from those rows alone.
  Edit(kLengthEditId).setText("950");
  // 103 + 950 = 1053 is beyond the 1023 values, so the run is refused, but N = 950 has been taken
  // and the selector is back at 3.
  Press(kRunButtonId);
  EXPECT_THAT(modals_.texts(), ElementsAre("  ", kLengthCheckMessage));
  DoubleClick(QPoint(5, 5));
  // The typed 950 is limited to the 600 rows of the run's table; reading further would go past its
  // end.
  EXPECT_EQ(Graph(kOutputChartId).count(), 600);
  // The selector went from 3 to 4, which hides column 0, so column 1 must be unchanged.
  EXPECT_EQ(Shown(1), RunColumn(1));
  // A new run starts the cycle again with all three shown.
  Edit(kLengthEditId).setText("600");
  Press(kRunButtonId);
  EXPECT_EQ(dialog_->curve_selector(), 3);
  EXPECT_EQ(Graph(kOutputChartId).data(), dialog_->run_table());
}

TEST_F(LumiskDlgTest, DoubleClickShowsTheRowsOfTheTypedLengthThatTheRunHas) {
  struct Case {
    const char* length;  // taken by "生成M序列" after the run
    int count;
  } cases[] = {{"500", 500}, {"-5", 0}};
  Show();
  GenerateAndRun();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    Edit(kLengthEditId).setText(c.length);
    // This button takes all the fields, N included, but does not put N into effect on the run's
    // table. That is how a length, even -5, gets into the dialog without a new run.
    Press(kMSequenceButtonId);
    DoubleClick(QPoint(5, 5));
    ASSERT_EQ(Graph(kOutputChartId).count(), c.count);
    // The first case hides column 0, so columns 1 and 2 match the run. The second hides column 1,
    // but -5 is raised to 0 rows and there is nothing left to compare.
    EXPECT_EQ(Shown(1), RunColumn(1));
    EXPECT_EQ(Shown(2), RunColumn(2));
  }
}

TEST_F(LumiskDlgTest, ModelTwoHasNoMessageAtTheEighthDoubleClick) {
  Show();
  Press(kModelTwoRadioId);
  // The radio button sets the model at once, without waiting for a button that takes the fields.
  EXPECT_FALSE(dialog_->fields().model_one);
  GenerateAndRun();
  for (int i = 0; i < 8; ++i) DoubleClick(QPoint(5, 5));
  // 3 + 8 = 11, the same count at which model one shows its two blanks.
  EXPECT_EQ(dialog_->curve_selector(), 11);
  EXPECT_THAT(modals_.shown(), IsEmpty());
}

TEST_F(LumiskDlgTest, RunShowsWhatTheWindowlessRunPrints) {
  for (const char* model : {"1", "2"}) {
    SCOPED_TRACE(model);
    TempDir windowless;
    std::ostringstream out, err;
    // The windowless run has its own folder, so each side computes from signal files it wrote
    // itself. The fields fit together: 60 + 500 = 560 is well within the 2^11 - 1 = 2047 values.
    ASSERT_EQ(RunLumisk({"--noise", "--mseq", "--run", "--json", "--model", model, "--length", "500",
                         "--start", "60", "--register", "11", "--mean", "0.05", "--variance", "0.2"},
                        windowless.path(), out, err),
              0)
        << err.str();

    Edit(kLengthEditId).setText("500");
    Edit(kStartEditId).setText("60");
    Edit(kRegisterEditId).setText("11");
    Edit(kMeanEditId).setText("0.05");
    Edit(kVarianceEditId).setText("0.2");
    // The dialog is kept from one model to the next, so the second round also shows that a run
    // fully replaces the results of the one before.
    Press(model[0] == '1' ? kModelOneRadioId : kModelTwoRadioId);
    GenerateAndRun();
    EXPECT_THAT(modals_.shown(), IsEmpty());

    gui::testing::ExpectDialogShowsJson(*dialog_, out.str());
    EXPECT_EQ(Graph(kOutputChartId).data(), dialog_->run_table());
  }
}

TEST_F(LumiskDlgTest, EveryTableIsReleasedOnceAndNoneWhileTheChartHoldsIt) {
  Show();
  // Weak pointers watch the tables without keeping them alive. Each round adds three: the run's
  // table, then those of its first and second double-click.
  std::vector<std::weak_ptr<const int[]>> tables;
  for (int run = 0; run < 3; ++run) {
    GenerateAndRun();
    const std::weak_ptr<const int[]> run_table = dialog_->run_table();
    tables.push_back(run_table);
    DoubleClick(QPoint(5, 5));
    const std::weak_ptr<const int[]> first_shown = Graph(kOutputChartId).data();
    tables.push_back(first_shown);
    DoubleClick(ChartCentre());
    tables.push_back(Graph(kOutputChartId).data());
    EXPECT_TRUE(first_shown.expired());   // replaced by the second double-click
    EXPECT_FALSE(run_table.expired());    // kept for the next double-click
  }
  // A run that ends early keeps the last table shown and the run's table.
  std::filesystem::remove(dir_ / kWhiteNoiseFileName);
  // The missing noise file ends this run before it has a new table, so neither the chart nor the
  // dialog may let go of the old ones.
  Press(kRunButtonId);
  // Third from the end is the last run's table, held by the dialog; the last entry is the one the
  // chart is showing.
  EXPECT_FALSE(tables[tables.size() - 3].expired());
  EXPECT_FALSE(tables.back().expired());
  // With the dialog and its chart gone, a table that is still alive would have an owner nobody
  // accounts for.
  dialog_.reset();
  for (const auto& table : tables) EXPECT_TRUE(table.expired());
}

TEST_F(LumiskDlgTest, DialogAfterARunOfModelTwoShowsEveryControl) {
  Show();
  Press(kModelTwoRadioId);
  GenerateAndRun();
  const QImage image = dialog_->grab().toImage();
  // The three curves' colours are in the chart.
  const QRect chart = Graph(kOutputChartId).geometry();
  // Looked for within the chart's rectangle, so that the same colours elsewhere in the dialog do
  // not count.
  for (QRgb colour : {qRgb(255, 0, 0), qRgb(0, 128, 0), qRgb(0, 0, 255)}) {
    EXPECT_TRUE(gui::testing::HasColour(image, chart, colour)) << std::hex << colour;
  }
  EXPECT_TRUE(gui::testing::KeepScreenshotIfAsked(image, "lumisk_dialog.png"));
}

}  // namespace
}  // namespace sysid::lumisk
