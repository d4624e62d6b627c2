#include "korvane_png.h"

#include <QPushButton>
#include <gtest/gtest.h>

#include "korvane_dlg.h"
#include "korvane_template.h"
#include "testing/modal_recorder.h"
#include "testing/qt_application.h"
#include "testing/screenshot.h"
#include "testing/temp_dir.h"

namespace sysid::korvane {
namespace {

using KorvanePngTest = gui::testing::QtTest;

// The picture of what the dialog shows after a run has the panes, their
// group's title and the curve where the dialog has them, and nothing else.
TEST_F(KorvanePngTest, PictureOfARunIsTheDialogsResultArea) {
  gui::testing::ModalRecorder modals;
  sysid::testing::TempDir dir;
  KorvaneDlg dialog(dir.path());
  dialog.Bind<QPushButton>(kRunButtonId).click();
  const auto graph = [&](int id) -> const gui::StaticGraph& {
    return dialog.Bind<gui::StaticGraph>(id);
  };
  KorvaneResult shown;
  shown.completed = true;
  shown.reference_pane = graph(kReferencePaneId).text();
  shown.estimate_pane = graph(kEstimatePaneId).text();
  shown.error_pane = graph(kErrorPaneId).text();
  const gui::StaticGraph& chart = graph(kCurveChartId);
  ASSERT_GT(chart.count(), 0);
  shown.curve.assign(chart.data().get(), chart.data().get() + chart.count());

  ASSERT_EQ(WriteKorvanePng(shown, dir / "run.png"), "");
  EXPECT_EQ(gui::testing::PictureDiffersFromDialog(dir / "run.png", dialog, kKorvaneTemplate,
                                                   kKorvaneResultArea),
            "");
}

}  // namespace
}  // namespace sysid::korvane
