#include "lumisk_png.h"

#include <vector>

#include <QAbstractButton>
#include <gtest/gtest.h>

#include "lumisk_dlg.h"
#include "lumisk_template.h"
#include "testing/modal_recorder.h"
#include "testing/qt_application.h"
#include "testing/screenshot.h"
#include "testing/temp_dir.h"

namespace sysid::lumisk {
namespace {

using LumiskPngTest = gui::testing::QtTest;

// The picture of what the dialog shows after a run has the panes, their
// labels and the output chart where the dialog has them, and nothing else.
TEST_F(LumiskPngTest, PictureOfARunIsTheDialogsResultArea) {
  gui::testing::ModalRecorder modals;
  sysid::testing::TempDir dir;
  LumiskDlg dialog(dir.path());
  for (int id : {kModelTwoRadioId, kWhiteNoiseButtonId, kMSequenceButtonId, kRunButtonId}) {
    dialog.Bind<QAbstractButton>(id).click();
  }
  const auto text = [&](int id) { return dialog.Bind<gui::StaticGraph>(id).text(); };
  const PaneTexts panes{text(kParametersPaneId), text(kEstimatesPaneId), text(kErrorsPaneId)};
  const gui::StaticGraph& chart = dialog.Bind<gui::StaticGraph>(kOutputChartId);
  ASSERT_GT(chart.count(), 0);
  const std::vector<int> table(chart.data().get(), chart.data().get() + kSeries * chart.count());

  ASSERT_EQ(WriteRunPicture(panes, table, chart.count(), dir / "run.png"), "");
  EXPECT_EQ(gui::testing::PictureDiffersFromDialog(dir / "run.png", dialog, kLumiskTemplate,
                                                   kLumiskResultArea),
            "");
}

}  // namespace
}  // namespace sysid::lumisk
