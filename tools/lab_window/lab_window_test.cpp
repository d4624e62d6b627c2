/*
 * Drives a real LabWindow through its public methods and holds what it draws, copies and saves
 * against sysid-lab's own results and table of flags. A test changes settings, runs the event loop
 * with WaitUntilIdle and then reads drawn(); without that wait the outcome would not have reached
 * the window. Windows made in one test share its settings file, which is how the remembering of
 * settings is tested.
 */
#include "lab_window.h"

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

#include <QApplication>
#include <QBarSeries>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QImage>
#include <QSettings>
#include <QTabWidget>
#include <QXYSeries>

#include <sstream>

#include <gtest/gtest.h>

#include "figure_kit.h"
#include "lab.h"
#include "lab_output.h"
#include "lab_window_testing.h"
#include "testing/qt_application.h"
#include "testing/screenshot.h"
#include "testing/temp_dir.h"

namespace sysid::lab_window {
namespace {

using ::sysid::gui::testing::QtTest;
using ::sysid::lab_window::testing::WaitUntilIdle;
using ::sysid::testing::ReadFile;
using ::sysid::testing::TempDir;

// A window whose settings live in a file of the test's own folder.
class LabWindowTest : public QtTest {
 protected:
  // Declared before settings_, whose file lies in this folder: QSettings writes its changes when
  // destroyed, and members go in reverse order.
  TempDir dir_;
  QSettings settings_{QString::fromStdString((dir_ / "window.conf").string()), QSettings::IniFormat};
};

// The words of a command line, without the program's name.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  // Needs at least one word, as erasing from an empty vector is undefined. Words are split at
  // white space with no regard for quotes.
  words.erase(words.begin());
  return words;
}

struct ExactCase {
  std::string experiment;
  std::vector<std::pair<std::string, std::string>> settings;
};

// Runs each case twice, in the window and through lab::RunLab with the copied line, and expects
// the same summary table from both. One window serves all cases, so switching between experiments
// is covered too.
TEST_F(LabWindowTest, ControlsGiveTheNumbersSysidLabWritesForTheCopiedLine) {
  const ExactCase cases[] = {
      {"tracking", {{"runs", "30"}, {"seed", "11"}, {"lambdas", "0.9,0.97"}, {"windows", "60,150"},
                    {"variance", "0.2"}, {"band", "0.08"}, {"samples", "700"}, {"steady", "150"}}},
      {"bias", {{"runs", "12"}, {"seed", "3"}, {"samples", "300"}, {"variances", "0.05,0.7"}}},
      {"convergence", {{"runs", "10"}, {"lengths", "60,240,960"}, {"variance", "0.3"}}},
      {"order", {{"runs", "8"}, {"lengths", "120"}, {"variances", "0.02,0.4"}}},
  };
  LabWindow window(settings_);
  for (const ExactCase& c : cases) {
    SCOPED_TRACE(c.experiment);
    window.ShowExperiment(c.experiment);
    // Each setting makes a request of its own; the wait after the loop covers them all, and only
    // the last is drawn.
    for (const auto& [flag, value] : c.settings) ASSERT_TRUE(window.SetSetting(flag, value)) << flag;
    ASSERT_TRUE(WaitUntilIdle(window));
    ASSERT_NE(window.drawn(), nullptr) << window.message().toStdString();
    // Shows that the outcome belongs to the settings just made and not to an earlier request.
    EXPECT_EQ(window.drawn()->arguments, window.Arguments());

    window.CopyCommandLine();
    const std::string copied = QApplication::clipboard()->text().toStdString();
    for (const auto& [flag, value] : c.settings) {
      EXPECT_NE(copied.find("--" + flag + " " + value), std::string::npos) << copied;
    }
    std::vector<std::string> args = Words(copied);
    const std::filesystem::path out = dir_ / c.experiment;
    // A folder for each experiment keeps its files apart from those of the other cases.
    args.insert(args.end(), {"--out", out.string()});
    std::ostringstream printed, errors;
    ASSERT_EQ(lab::RunLab(args, dir_.path(), printed, errors), 0) << errors.str();
    const std::string summary = c.experiment + "_summary.csv";
    // The table held in memory lacks the line break that ends the file, so one is added for the
    // comparison.
    EXPECT_EQ(window.drawn()->tables.at(summary) + "\n", ReadFile(out / summary));
    // The settings file has to begin with the copied command as a whole line; the one character
    // more is its line break.
    EXPECT_EQ(ReadFile(out / (c.experiment + "_settings.txt")).substr(0, copied.size() + 1), copied + "\n");
    EXPECT_GT(window.figures().count(), 0);
  }
  // The tracking trade-off drawn holds the summary's numbers.
  window.ShowExperiment("tracking");
  ASSERT_TRUE(WaitUntilIdle(window));
  // Finds the tab by its name, so the test does not depend on the order of the figures; -1 fails
  // the assertion below.
  const int tradeoff = [&] {
    for (int i = 0; i < window.figures().count(); ++i) {
      if (window.figures().tabText(i) == "tracking-tradeoff") return i;
    }
    return -1;
  }();
  ASSERT_GE(tradeoff, 0);
  auto* view = qobject_cast<QChartView*>(window.figures().widget(tradeoff));
  const auto* forgetting = qobject_cast<QXYSeries*>(view->chart()->series().front());
  ASSERT_NE(forgetting, nullptr);
  // Both lists set for tracking in the first case, lambdas and windows, have two values. They
  // still hold after the other experiments, since each experiment has controls of its own.
  ASSERT_EQ(forgetting->count(), 2);
}

TEST_F(LabWindowTest, AChangeDuringAComputationStopsItAndOnlyTheLastIsDrawn) {
  LabWindow window(settings_);
  ASSERT_TRUE(WaitUntilIdle(window));
  const int before = window.drawn_count();
  // Enough runs that the computation is still going when the next changes come.
  ASSERT_TRUE(window.SetSetting("runs", "40000"));
  // The long computation is under way: two changes follow while it runs.
  while (window.busy() && window.runner().done() == 0) QCoreApplication::processEvents();
  // The loop above also ends if the computation finishes early; the test would then have nothing
  // to stop, so it fails here.
  ASSERT_TRUE(window.busy());
  ASSERT_TRUE(window.SetSetting("seed", "5"));
  ASSERT_TRUE(window.SetSetting("runs", "50"));
  ASSERT_TRUE(WaitUntilIdle(window));
  // Three requests were made since `before` was read, and only the last may add to the count.
  EXPECT_EQ(window.drawn_count(), before + 1);
  EXPECT_GE(window.runner().stopped(), 1);
  ASSERT_NE(window.drawn(), nullptr);
  EXPECT_EQ(window.drawn()->arguments, window.Arguments());
  EXPECT_EQ(window.drawn()->runs, 50);
  // The last request changed only the runs, but arguments are read from all controls, so the seed
  // of the replaced request is in it.
  EXPECT_NE(window.drawn()->command_line.find("--seed 5"), std::string::npos);
}

// The windows share settings_. The first two are each closed in a block of their own, so the next
// one starts from what was stored, as a restart would.
TEST_F(LabWindowTest, SettingsAreRememberedAndBadOnesGiveWayToTheDefaults) {
  {
    LabWindow window(settings_);
    window.ShowExperiment("bias");
    ASSERT_TRUE(window.SetSetting("variances", "0.2,0.4"));
    ASSERT_TRUE(WaitUntilIdle(window));
  }
  {
    LabWindow window(settings_);
    EXPECT_EQ(window.experiment(), "bias");
    const std::vector<std::string> args = window.Arguments();
    EXPECT_NE(std::find(args.begin(), args.end(), "0.2,0.4"), args.end());
    ASSERT_TRUE(WaitUntilIdle(window));
  }
  // Kept values that the lab refuses together (the seeds of 200 runs from
  // 2^64 - 1 would wrap round): the experiment's defaults instead.
  settings_.setValue("tracking/seed", "18446744073709551615");
  settings_.setValue("tracking/runs", "200");
  // Good by itself, but it has to give way too: a refused combination resets every control of the
  // experiment.
  settings_.setValue("tracking/samples", "700");
  settings_.setValue("experiment", "tracking");
  LabWindow window(settings_);
  const CommandLine defaults(lab::LabGrammar(), {"tracking"});
  // The window's arguments name each flag that has a control, the defaults none at all; RepeatLine
  // brings both to a form that can be compared.
  EXPECT_EQ(lab::RepeatLine(CommandLine(lab::LabGrammar(), window.Arguments())),
            lab::RepeatLine(defaults));
  ASSERT_TRUE(WaitUntilIdle(window));
}

// The check of an experiment's flag in sysid-lab's own table.
const FlagCheck& LabCheck(const std::string& experiment, const std::string& flag) {
  // Static because the function returns a reference into it.
  static const Grammar grammar = lab::LabGrammar();
  for (const Command& command : grammar.commands) {
    for (const FlagRow& row : command.flags) {
      if (command.name == experiment && row.name == flag) return row.check;
    }
  }
  throw std::logic_error("no flag --" + flag + " of " + experiment);
}

// Goes through an integer because std::to_string of a double would give "500.000000", which is not
// how the controls write a whole number.
std::string Whole(double value) { return std::to_string(static_cast<long long>(value)); }

TEST_F(LabWindowTest, ControlsHoldValuesToTheLabsRanges) {
  LabWindow window(settings_);
  ASSERT_TRUE(WaitUntilIdle(window));
  // The shortest record the lab takes, and the longest steady stretch of a
  // record of 500 samples, as the lab's table gives them.
  const std::string shortest = Whole(LabCheck("tracking", "samples").low.value);
  // The table gives this upper end relative to the record length, so it is added to the 500
  // samples.
  const std::string steadiest = Whole(500 + LabCheck("tracking", "steady").high.value);
  // The rows build on each other in one window: samples has to be 500 before windows and steady
  // are tried, which is why 900 is held to 499, one less than the record.
  const struct {
    std::string flag, typed, held;
  } cases[] = {
      {"runs", "0", "1"},
      {"lambdas", "1.5,0", "1,1e-06"},
      {"band", "2", "1"},
      {"samples", "100", shortest},
      {"samples", "500", "500"},
      // The windows and the steady stretch follow the record length.
      {"windows", "50,900", "50,499"},
      {"steady", "5000", steadiest},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flag);
    // The result is ignored, as only the value the control then holds matters.
    window.SetSetting(c.flag, c.typed);
    const std::vector<std::string> args = window.Arguments();
    const auto at = std::find(args.begin(), args.end(), "--" + c.flag);
    ASSERT_NE(at, args.end());
    EXPECT_EQ(*(at + 1), c.held);
  }
  EXPECT_NO_THROW(CommandLine(lab::LabGrammar(), window.Arguments()).CheckAll());
  // 2^64, one more than 64 bits hold. A seed out of range is refused and not moved to the nearest
  // end as the values above are.
  EXPECT_FALSE(window.SetSetting("seed", "18446744073709551616"));
  EXPECT_FALSE(window.SetSetting("seed", "-1"));
  // The largest seed can be computed here because the first row left runs at 1, so no second seed
  // has to follow it.
  EXPECT_TRUE(window.SetSetting("seed", "18446744073709551615"));
  ASSERT_TRUE(WaitUntilIdle(window));
  EXPECT_NE(window.drawn(), nullptr) << window.message().toStdString();
}

TEST_F(LabWindowTest, SavedFigureIsAPictureAndAnSvg) {
  LabWindow window(settings_);
  window.ShowExperiment("tracking");
  ASSERT_TRUE(window.SetSetting("runs", "20"));
  ASSERT_TRUE(WaitUntilIdle(window));
  window.figures().setCurrentIndex(0);
  // The SVG takes its name from this path, hence "shown.svg" below.
  window.SaveShownFigure(dir_ / "shown.png");
  const QImage image(QString::fromStdString((dir_ / "shown.png").string()));
  ASSERT_FALSE(image.isNull());
  // Not blank: the curves and bands give many colours.
  QSet<QRgb> colours;
  // Every third pixel in both directions is enough to count colours and takes a ninth of the
  // reads.
  for (int y = 0; y < image.height(); y += 3) {
    for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
  }
  EXPECT_GT(colours.size(), 50);
  EXPECT_NE(ReadFile(dir_ / "shown.svg").find("<svg"), std::string::npos);
  EXPECT_THROW(window.SaveShownFigure(dir_ / "no-such-folder" / "x.png"), figures::FigureInputError);

  // The window at its defaults, for a person to look at (SYSID_SCREENSHOT_DIR).
  ASSERT_TRUE(window.SetSetting("runs", "200"));
  ASSERT_TRUE(WaitUntilIdle(window));
  window.show();
  EXPECT_TRUE(gui::testing::KeepScreenshotIfAsked(window.grab().toImage(), "lab_window.png"));
}

TEST_F(LabWindowTest, AFailedComputationShowsItsMessageAndLeavesTheLastFigures) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a limit on the address space stops the address sanitizer itself";
#else
  LabWindow window(settings_);
  ASSERT_TRUE(WaitUntilIdle(window));
  ASSERT_NE(window.drawn(), nullptr);
  const std::string drawn_line = window.drawn()->command_line;
  const int drawn_count = window.drawn_count();
  // Runs that need more memory than the process may have.
  rlimit old{};
  // The limit is read and lowered only after the first computation has been drawn, so there are
  // figures to keep.
  ASSERT_EQ(getrlimit(RLIMIT_AS, &old), 0);
  // The address space in use now, and half a gigabyte more.
  std::ifstream statm("/proc/self/statm");
  unsigned long long pages = 0;
  statm >> pages;
  rlimit tight = old;
  // The first number in statm is the size of the address space in pages, so it is multiplied by
  // the page size. Only the soft limit is lowered, which lets the process raise it again.
  tight.rlim_cur = pages * static_cast<unsigned long long>(sysconf(_SC_PAGE_SIZE)) + (512ULL << 20);
  ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
  // At a single double for each run this would already be 800 MB, more than the 512 MiB left.
  ASSERT_TRUE(window.SetSetting("runs", "100000000"));
  const bool idle = WaitUntilIdle(window);
  // Put back before the next assertion: a failing ASSERT leaves the function at once, and the
  // tests after it would run under the tight limit.
  setrlimit(RLIMIT_AS, &old);
  ASSERT_TRUE(idle);
  EXPECT_NE(window.message().toStdString().find("out of memory"), std::string::npos)
      << window.message().toStdString();
  EXPECT_EQ(window.drawn_count(), drawn_count);
  EXPECT_EQ(window.drawn()->command_line, drawn_line);
  EXPECT_GT(window.figures().count(), 0);
#endif
}

}  // namespace
}  // namespace sysid::lab_window
