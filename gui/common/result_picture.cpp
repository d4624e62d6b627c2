#include "result_picture.h"

#include <clocale>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>

#include "dialog.h"
#include "dialog_units.h"
#include "group_frame.h"
#include "render.h"

namespace sysid::gui {

namespace {

QtMessageHandler previous_handler = nullptr;

// A run without a window, as root or without a login session, has no
// XDG_RUNTIME_DIR; Qt's note about it says nothing to the user of a run.
void QuietRuntimeDirNote(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtWarningMsg && text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR"))) {
    return;
  }
  if (previous_handler != nullptr) previous_handler(type, context, text);
}

// The chart control `id` of the template; a BindingError when there is none.
const ControlTemplate& ChartControl(const DialogTemplate& dialog_template, int id) {
  const ControlTemplate* control = FindControl(dialog_template, id);
  if (control == nullptr || control->kind != ControlKind::kChart ||
      dialog_template.chart_variant == nullptr) {
    throw BindingError("the picture of a run: the template has no chart control " +
                       std::to_string(id));
  }
  return *control;
}

// The widgets of a picture, placed in pixels, and their owner.
class Placement {
 public:
  explicit Placement(DialogBaseUnits base) : base_(base) {}

  template <class T>
  T& Add(std::unique_ptr<T> widget, const QRect& units) {
    T& added = *widget;
    placed_.push_back({widget.get(), DialogRectToPixels(units, base_)});
    widgets_.push_back(std::move(widget));
    return added;
  }
  const std::vector<PlacedWidget>& placed() const { return placed_; }

 private:
  DialogBaseUnits base_;
  std::vector<std::unique_ptr<QWidget>> widgets_;
  std::vector<PlacedWidget> placed_;
};

StaticGraph& AddGraph(Placement& placement, const DialogTemplate& dialog_template, int id) {
  const ControlTemplate& control = ChartControl(dialog_template, id);
  auto graph = std::make_unique<StaticGraph>(*dialog_template.chart_variant);
  if (control.flags & kSunkenFrame) graph->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  return placement.Add(std::move(graph), control.units);
}

}  // namespace

void EnsureOffscreenApplication() {
  if (QApplication::instance() != nullptr) return;
  UseOffscreenPlatformUnlessSet();
  previous_handler = qInstallMessageHandler(QuietRuntimeDirNote);
  static int argc = 1;
  static char name[] = "sysid";
  static char* argv[] = {name, nullptr};
  // Lives until the program ends, and is destroyed then, which releases what
  // the font machinery holds.
  static QApplication application(argc, argv);
  // QApplication takes the C library's locale from the environment; the
  // suite's printf-style numbers keep the decimal point.
  std::setlocale(LC_NUMERIC, "C");
}

QImage ResultPictureImage(const DialogTemplate& dialog_template, const ResultArea& area,
                          const ResultPicture& picture) {
  EnsureOffscreenApplication();
  const QFont font = DialogFont();
  const DialogBaseUnits base = BaseUnitsOf(font);
  Placement placement(base);
  // The captions first: a group box lies beneath the controls it frames.
  // Each is drawn as the dialog draws it.
  for (const ControlTemplate& control : dialog_template.controls) {
    if ((control.flags & kResultCaption) == 0) continue;
    const QString text = QString::fromUtf8(control.text);
    if (control.kind == ControlKind::kGroupBox) {
      placement.Add(std::make_unique<GroupFrame>(text), control.units).setFont(font);
    } else {
      // As the dialog shows a label: from its top-left corner.
      auto label = std::make_unique<QLabel>(text);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      placement.Add(std::move(label), control.units).setFont(font);
    }
  }
  for (std::size_t i = 0; i < area.panes.size(); ++i) {
    AddGraph(placement, dialog_template, area.panes[i]).SetText(picture.pane_texts[i]);
  }
  AddGraph(placement, dialog_template, area.chart)
      .SetData(picture.count, picture.table, picture.series, 1);
  return RenderWidgets(DialogSizeToPixels(dialog_template.size, base), placement.placed());
}

bool WriteResultPicture(const std::filesystem::path& file, const DialogTemplate& dialog_template,
                        const ResultArea& area, const ResultPicture& picture) {
  return SavePng(ResultPictureImage(dialog_template, area, picture), file);
}

bool WriteChartPicture(const std::filesystem::path& file, const DialogTemplate& dialog_template,
                       const ResultArea& area, const ResultPicture& picture) {
  EnsureOffscreenApplication();
  const ControlTemplate& control = ChartControl(dialog_template, area.chart);
  StaticGraph chart(*dialog_template.chart_variant);
  chart.SetData(picture.count, picture.table, picture.series, 1);
  return RenderToPng(chart, DialogSizeToPixels(control.units.size(), BaseUnitsOf(DialogFont())),
                     file);
}

}  // namespace sysid::gui
