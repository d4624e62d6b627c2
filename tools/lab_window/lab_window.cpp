/*
 * Builds one page of controls for each command of the lab's grammar and ties controls, runner and
 * charts together. A changed control leads to Changed, which adjusts the ranges that depend on it,
 * stores the settings and hands the page's arguments to the runner; the result comes back through
 * Ended, which passes it to Draw. drawn_ is the outcome behind the figures shown, while the
 * controls may already be ahead of it. restoring_ is set while the window itself moves controls,
 * so that their callbacks start nothing.
 */
#include "lab_window.h"

#include <QApplication>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <charconv>

#include "experiment.h"
#include "figure_kit.h"
#include "lab.h"
#include "lab_charts.h"
#include "lab_output.h"

namespace sysid::lab_window {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// How often the progress bar looks at the computation under way.
constexpr int kProgressPollMs = 50;

}  // namespace

// One experiment's controls, each beside the name of its flag.
struct LabWindow::Page {
  // Borrowed from the lab's grammar, as are the FlagRow pointers in `controls`; the page follows
  // them for as long as it lives.
  const Command* command = nullptr;
  QWidget* widget = nullptr;
  std::vector<std::pair<const FlagRow*, std::unique_ptr<FlagControl>>> controls;

  // Null for a flag the command does not have as well as for one that was given no control.
  FlagControl* Control(const std::string& flag) {
    for (auto& [row, control] : controls) {
      if (row->name == flag) return control.get();
    }
    return nullptr;
  }
  std::vector<std::string> Arguments() const {
    std::vector<std::pair<std::string, std::string>> values;
    for (const auto& [row, control] : controls) values.emplace_back(row->name, control->Text());
    return LabArguments(command->name, values);
  }
  // The ends of ranges that follow other flags, from those flags' controls.
  void FollowRanges() {
    // Gives 0 for a flag without a control or a text that is no number. Of a list only the first
    // number is read: "0.9,0.97" gives 0.9, because from_chars stops at the comma.
    const FlagValue value = [this](const std::string& flag) {
      FlagControl* control = Control(flag);
      double number = 0;
      if (control != nullptr) {
        const std::string text = control->Text();
        std::from_chars(text.data(), text.data() + text.size(), number);
      }
      return number;
    };
    for (auto& [row, control] : controls) control->FollowRange(value);
  }
};

// `settings` is held by reference and has to outlive the window. The kept values and the kept
// experiment are put in place before anything may start a computation; the call of Changed at the
// end starts the first one.
LabWindow::LabWindow(QSettings& settings, QWidget* parent)
    : QMainWindow(parent), settings_(settings), runner_([this](const Ending& e) { Ended(e); }) {
  setWindowTitle("sysid-lab-window: the laboratory");
  auto* splitter = new QSplitter;
  auto* side = new QWidget;
  auto* column = new QVBoxLayout(side);

  experiments_ = new QComboBox;
  experiments_->setObjectName("experiment");
  experiments_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  experiments_->setMinimumContentsLength(24);
  pages_ = new QStackedWidget;
  // Setting a control's text may call Changed, which needs the current page; while the pages are
  // being built there is none yet, so Changed has to return at once.
  restoring_ = true;
  for (const Command& command : lab::LabGrammar().commands) {
    auto page = std::make_unique<Page>();
    page->command = &command;
    page->widget = new QWidget;
    auto* form = new QFormLayout(page->widget);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    for (const FlagRow& row : command.flags) {
      // A flag skipped here is missing from Arguments too, since that goes through the controls
      // alone.
      if (!HasControl(row)) continue;
      std::unique_ptr<FlagControl> control = MakeFlagControl(row, [this] { Changed(); });
      if (control == nullptr) continue;
      auto* label = new QLabel(Q("--" + row.name));
      label->setToolTip(Q(row.help));
      form->addRow(label, control->widget());
      page->controls.emplace_back(&row, std::move(control));
    }
    page->FollowRanges();
    // The settings kept from the last time, where the lab takes them all.
    const std::vector<std::string> defaults = page->Arguments();
    for (auto& [row, control] : page->controls) {
      const QString key = Q(command.name + "/" + row->name);
      if (settings_.contains(key)) control->SetText(settings_.value(key).toString().toStdString());
    }
    page->FollowRanges();
    // Values that each control takes may still be refused together, such as the largest seed with
    // 200 runs. One refusal resets the whole page, because it does not tell which value to drop.
    try {
      lab::CheckLabLine(CommandLine(lab::LabGrammar(), page->Arguments()));
    } catch (const std::exception&) {
      // In the table's order, each range following the values before it.
      for (std::size_t i = 0; i < page->controls.size(); ++i) {
        // The arguments are the command's name followed by flag and value in turn, so the value of
        // control 0 is at index 2 and that of control 1 at index 4.
        page->controls[i].second->SetText(defaults[2 * i + 2]);
        page->FollowRanges();
      }
    }
    // The combo box, the stack and page_list_ grow together, so one index serves all three. The
    // bare command name is kept as the item's data, which is what findData looks for.
    experiments_->addItem(Q(command.name + ": " + command.summary), Q(command.name));
    pages_->addWidget(page->widget);
    page_list_.push_back(std::move(page));
  }
  column->addWidget(experiments_);
  column->addWidget(pages_);

  auto* buttons = new QHBoxLayout;
  auto* copy = new QPushButton("Copy command line");
  copy->setObjectName("copy");
  copy->setToolTip("the sysid-lab command that repeats the figures shown, on the clipboard");
  auto* save = new QPushButton("Save figure...");
  save->setObjectName("save");
  save->setToolTip("the figure shown as PNG and SVG");
  buttons->addWidget(copy);
  buttons->addWidget(save);
  column->addLayout(buttons);
  progress_ = new QProgressBar;
  progress_->setRange(0, 1000);
  progress_->setTextVisible(false);
  column->addWidget(progress_);
  message_ = new QLabel;
  message_->setObjectName("message");
  message_->setWordWrap(true);
  message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column->addWidget(message_);
  column->addStretch(1);

  auto* scroll = new QScrollArea;
  scroll->setWidget(side);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setMinimumWidth(400);
  splitter->addWidget(scroll);
  tabs_ = new QTabWidget;
  splitter->addWidget(tabs_);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({420, 940});
  setCentralWidget(splitter);
  resize(1360, 720);

  // findData gives -1 when no experiment was kept or its name is unknown; the first one is shown
  // then. This comes before the connect below, so the choice does not count as a change.
  const int kept = experiments_->findData(settings_.value("experiment").toString());
  experiments_->setCurrentIndex(kept < 0 ? 0 : kept);
  pages_->setCurrentIndex(experiments_->currentIndex());
  connect(experiments_, &QComboBox::currentIndexChanged, this, [this](int index) {
    pages_->setCurrentIndex(index);
    Changed();
  });
  connect(copy, &QPushButton::clicked, this, [this] { CopyCommandLine(); });
  connect(save, &QPushButton::clicked, this, [this] { SaveFigureAsked(); });
  poll_ = new QTimer(this);
  connect(poll_, &QTimer::timeout, this, [this] {
    progress_->setValue(static_cast<int>(runner_.done() * 1000));
  });
  poll_->start(kProgressPollMs);
  restoring_ = false;
  Changed();
}

// Defined here because deleting a Page needs its full type. runner_ is the last member declared
// and so the first destroyed: its worker has ended while the widgets that Ended uses still exist,
// as those go later with the base class.
LabWindow::~LabWindow() = default;

LabWindow::Page& LabWindow::page() { return *page_list_[pages_->currentIndex()]; }
const LabWindow::Page& LabWindow::page() const { return *page_list_[pages_->currentIndex()]; }

std::string LabWindow::experiment() const { return page().command->name; }

void LabWindow::ShowExperiment(const std::string& experiment) {
  const int index = experiments_->findData(Q(experiment));
  if (index >= 0) experiments_->setCurrentIndex(index);
}

// Looks only at the page shown, so an experiment has to be chosen first; a flag that page lacks
// gives false as well.
bool LabWindow::SetSetting(const std::string& flag, const std::string& text) {
  FlagControl* control = page().Control(flag);
  return control != nullptr && control->SetText(text);
}

std::vector<std::string> LabWindow::Arguments() const { return page().Arguments(); }

QString LabWindow::message() const { return message_->text(); }

// The ranges are followed before anything is stored or requested, so that both see the values
// after any move. Returning early also keeps a move made by FollowRanges from requesting a second
// computation.
void LabWindow::Changed() {
  if (restoring_) return;
  // Following a range may move a value, which calls here again.
  restoring_ = true;
  page().FollowRanges();
  restoring_ = false;
  Remember();
  progress_->setValue(0);
  message_->setStyleSheet("");
  message_->setText("computing ...");
  runner_.Request(Arguments());
}

// Stores only the page shown, under keys such as "bias/variances", the same ones the constructor
// reads.
void LabWindow::Remember() {
  settings_.setValue("experiment", Q(experiment()));
  for (const auto& [row, control] : page().controls) {
    settings_.setValue(Q(experiment() + "/" + row->name), Q(control->Text()));
  }
}

void LabWindow::Ended(const Ending& ending) {
  progress_->setValue(1000);
  if (ending.outcome == nullptr) {
    // The figures of the last computation stay.
    message_->setStyleSheet("color: #b00020;");
    message_->setText(Q(ending.message));
    return;
  }
  // drawn_ and the count change only once Draw has succeeded. Draw makes its figures before it
  // touches a tab, so a failure there leaves the old figures and the old drawn_ matching.
  try {
    Draw(*ending.outcome);
  } catch (const std::exception& e) {
    message_->setStyleSheet("color: #b00020;");
    message_->setText(Q(e.what()));
    return;
  }
  drawn_ = ending.outcome;
  ++drawn_count_;
  message_->setStyleSheet("");
  message_->setText(Q(drawn_->command_line));
}

void LabWindow::Draw(const LabOutcome& outcome) {
  std::vector<figures::Figure> figures = OutcomeFigures(outcome);
  // When names and order are unchanged the tabs and views are kept and only their charts are
  // exchanged, which leaves the user's tab selected.
  bool same_tabs = views_.size() == figures.size();
  for (std::size_t i = 0; same_tabs && i < figures.size(); ++i) {
    same_tabs = tabs_->tabText(static_cast<int>(i)) == Q(figures[i].name);
  }
  if (!same_tabs) {
    const QString shown = tabs_->currentIndex() >= 0 ? tabs_->tabText(tabs_->currentIndex()) : QString();
    // removeTab only takes the page out of the tab widget and does not delete it, hence the
    // explicit delete. views_ then points at deleted views and has to be cleared before it is
    // filled again.
    while (tabs_->count() > 0) {
      QWidget* tab = tabs_->widget(0);
      tabs_->removeTab(0);
      delete tab;
    }
    views_.clear();
    for (const figures::Figure& figure : figures) {
      auto* view = new QChartView;
      view->setRenderHint(QPainter::Antialiasing);
      views_.push_back(view);
      tabs_->addTab(view, Q(figure.name));
      if (Q(figure.name) == shown) tabs_->setCurrentWidget(view);
    }
  }
  for (std::size_t i = 0; i < figures.size(); ++i) {
    // setChart gives the new chart to the view and leaves the old one to the caller, so it is
    // deleted here, after the exchange. A new view starts with an empty chart, which goes the same
    // way.
    QChart* old = views_[i]->chart();
    views_[i]->setChart(figures[i].chart.release());
    views_[i]->setToolTip(Q(figures[i].caption));
    delete old;
  }
}

// While a new computation runs this is still the line of the figures on screen; only before the
// first drawing does it come from the controls.
void LabWindow::CopyCommandLine() {
  const std::string line = drawn_ != nullptr
                               ? drawn_->command_line
                               : lab::RepeatLine(CommandLine(lab::LabGrammar(), Arguments()));
  QApplication::clipboard()->setText(Q(line));
}

void LabWindow::SaveShownFigure(const std::filesystem::path& png) {
  if (drawn_ == nullptr) throw figures::FigureInputError("no figure has been drawn yet");
  // The charts on screen belong to their views, so the figures are made afresh from the outcome.
  // Tabs were added in this same order, which lets the tab's index pick the figure.
  std::vector<figures::Figure> figures = OutcomeFigures(*drawn_);
  const int shown = std::max(0, tabs_->currentIndex());
  figures::Figure& figure = figures.at(static_cast<std::size_t>(shown));
  // The path is split into name and folder: "a/shown.png" gives "shown" in "a", and a bare
  // "shown.png" goes to the current folder.
  figure.name = png.stem().string();
  (void)figures::SaveFigure(figure, png.parent_path().empty() ? "." : png.parent_path());
}

void LabWindow::SaveFigureAsked() {
  const QString name = tabs_->currentIndex() >= 0 ? tabs_->tabText(tabs_->currentIndex()) : "figure";
  QString path = QFileDialog::getSaveFileName(this, "Save figure", QDir::current().filePath(name + ".png"),
                                              "PNG, with the SVG beside it (*.png)");
  if (path.isEmpty()) return;
  // SaveShownFigure drops the last extension, so "plot.v2" has to become "plot.v2.png" here or it
  // would be saved as "plot".
  if (!path.endsWith(".png")) path += ".png";
  try {
    SaveShownFigure(std::filesystem::path(path.toStdString()));
    message_->setStyleSheet("");
    message_->setText("saved " + path + " and its .svg");
  } catch (const std::exception& e) {
    message_->setStyleSheet("color: #b00020;");
    message_->setText(Q(e.what()));
  }
}

}  // namespace sysid::lab_window
