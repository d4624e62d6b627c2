#include "result_picture.h"

#include <clocale>
#include <memory>

#include <QApplication>
#include <QLabel>

#include "dialog_units.h"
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

bool WriteResultPicture(const std::filesystem::path& file, const ResultLayout& layout,
                        const ChartVariant& variant, const ResultPicture& picture) {
  EnsureOffscreenApplication();
  const QFont font = DialogFont();
  const DialogBaseUnits base = BaseUnitsOf(font);
  std::vector<std::unique_ptr<QWidget>> widgets;
  std::vector<PlacedWidget> placed;
  for (const TemplateLabel& label : layout.labels) {
    auto text = std::make_unique<QLabel>(QString::fromUtf8(label.text));
    text->setFont(font);
    placed.push_back({text.get(), DialogRectToPixels(label.units, base)});
    widgets.push_back(std::move(text));
  }
  for (std::size_t i = 0; i < layout.panes.size(); ++i) {
    auto pane = std::make_unique<StaticGraph>(variant);
    pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pane->SetText(picture.pane_texts[i]);
    placed.push_back({pane.get(), DialogRectToPixels(layout.panes[i], base)});
    widgets.push_back(std::move(pane));
  }
  auto chart = std::make_unique<StaticGraph>(variant);
  chart->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  chart->SetData(picture.count, picture.table, picture.series, 1);
  placed.push_back({chart.get(), DialogRectToPixels(layout.chart, base)});
  widgets.push_back(std::move(chart));
  return RenderToPng(DialogSizeToPixels(layout.dialog, base), placed, file);
}

}  // namespace sysid::gui
