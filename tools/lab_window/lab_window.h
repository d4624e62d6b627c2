// File: lab_window.h
//
// sysid-lab-window: the laboratory as a window. The experiment is chosen at
// the top (tracking, bias, convergence, order) and its settings below it,
// as controls made from sysid-lab's own table of flags (lab_controls.h).
// Every change starts a new computation in the background (lab_runner.h)
// and stops the one under way; the bar beneath shows its progress, and the
// figures on the right (lab_charts.h) are redrawn when it ends. A
// computation that fails shows its message in red and leaves the figures of
// the last one.
//
//   Copy command line   the sysid-lab command that repeats the computation
//                       shown, on the clipboard
//   Save figure...      the figure shown as PNG and SVG, under a name chosen
//
// The last experiment and the settings of each are kept (QSettings) and
// shown again at the next start.

#ifndef SYSID_TOOLS_LAB_WINDOW_LAB_WINDOW_H_
#define SYSID_TOOLS_LAB_WINDOW_LAB_WINDOW_H_

#include <QMainWindow>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lab_computation.h"
#include "lab_controls.h"
#include "lab_runner.h"

class QChartView;
class QComboBox;
class QLabel;
class QProgressBar;
class QSettings;
class QStackedWidget;
class QTabWidget;
class QTimer;

namespace sysid::lab_window {

class LabWindow : public QMainWindow {
 public:
  // The settings shown are those `settings` keeps, where it keeps good ones.
  explicit LabWindow(QSettings& settings, QWidget* parent = nullptr);
  ~LabWindow() override;

  // The experiment shown, and one of its settings (false for a value the
  // control does not take). Each change starts a computation.
  void ShowExperiment(const std::string& experiment);
  bool SetSetting(const std::string& flag, const std::string& text);
  [[nodiscard]] std::string experiment() const;
  // The sysid-lab arguments of what the controls show.
  [[nodiscard]] std::vector<std::string> Arguments() const;

  // Puts the command line of the figures shown on the clipboard.
  void CopyCommandLine();
  // Writes the figure shown as `png` and, beside it, the SVG of the same
  // name; a FigureInputError naming a file that cannot be written.
  void SaveShownFigure(const std::filesystem::path& png);

  // What is drawn: the last computation's outcome (null before the first),
  // how many outcomes have been drawn, and the message shown.
  [[nodiscard]] const LabOutcome* drawn() const { return drawn_.get(); }
  [[nodiscard]] int drawn_count() const { return drawn_count_; }
  [[nodiscard]] QString message() const;
  [[nodiscard]] bool busy() const { return runner_.busy(); }
  [[nodiscard]] const LabRunner& runner() const { return runner_; }
  [[nodiscard]] QTabWidget& figures() { return *tabs_; }

 private:
  struct Page;
  void Changed();
  void Ended(const Ending& ending);
  void Draw(const LabOutcome& outcome);
  void SaveFigureAsked();
  void Remember();
  Page& page();
  const Page& page() const;

  QSettings& settings_;
  QComboBox* experiments_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* message_ = nullptr;
  QTimer* poll_ = nullptr;
  std::vector<std::unique_ptr<Page>> page_list_;
  std::vector<QChartView*> views_;
  std::shared_ptr<const LabOutcome> drawn_;
  int drawn_count_ = 0;
  bool restoring_ = false;
  LabRunner runner_;
};

}  // namespace sysid::lab_window

#endif  // SYSID_TOOLS_LAB_WINDOW_LAB_WINDOW_H_
