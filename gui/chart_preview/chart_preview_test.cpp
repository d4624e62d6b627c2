// chart_preview run as a person runs it, on a fresh folder.

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include <sys/wait.h>

#include <QImage>
#include <QString>
#include <gtest/gtest.h>

#include "dialog_units.h"
#include "korvane_template.h"
#include "lumisk_template.h"
#include "testing/qt_application.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using sysid::testing::TempDir;

// The program runs as a separate process. The fixture still needs Qt itself, because the expected
// sizes are worked out from the dialog font and the pictures are read back with QImage.
class ChartPreviewTest : public sysid::gui::testing::QtTest {
 protected:
  // The exit status of chart_preview with `arguments`, its output thrown away.
  static int Run(const std::string& arguments) {
    // The shell splits this line, which is how one string can carry two arguments. A path given
    // here must therefore hold no spaces or shell characters.
    const std::string command =
        std::string(CHART_PREVIEW_PROGRAM) + " " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code, so it has to be unpacked. A program
    // ended by a signal gives -1, which matches no expected status.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // A missing or unreadable file loads as a null image of size 0 x 0, so it fails the size
  // comparison.
  static QSize SizeOf(const fs::path& file) {
    return QImage(QString::fromStdString(file.string())).size();
  }
  // Dialog units scale with the font, so the expected pixels are computed here and not written as
  // fixed numbers.
  static QSize Pixels(QSize units) {
    return sysid::gui::DialogSizeToPixels(units,
                                          sysid::gui::BaseUnitsOf(sysid::gui::DialogFont()));
  }
  // `chart` must be the id of a control in the template, since the result of the lookup is
  // dereferenced unchecked.
  static QSize ChartPixels(const sysid::gui::DialogTemplate& dialog_template, int chart) {
    return Pixels(sysid::gui::FindControl(dialog_template, chart)->units.size());
  }
};

TEST_F(ChartPreviewTest, WritesTheFourPicturesAtTheTemplatesSizesAndNothingElse) {
  TempDir folder;
  ASSERT_EQ(Run(folder.path().string()), 0);
  std::set<std::string> written;
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    written.insert(entry.path().filename().string());
  }
  // A set, because a directory is listed in no fixed order. Comparing the whole set also catches
  // signal files of the runs left in the folder.
  EXPECT_EQ(written, (std::set<std::string>{"korvane_chart.png", "korvane_dialog.png",
                                            "lumisk_chart.png", "lumisk_dialog.png"}));
  using sysid::korvane::kKorvaneResultArea;
  using sysid::korvane::kKorvaneTemplate;
  using sysid::lumisk::kLumiskResultArea;
  using sysid::lumisk::kLumiskTemplate;
  EXPECT_EQ(SizeOf(folder / "korvane_dialog.png"), Pixels(kKorvaneTemplate.size));
  EXPECT_EQ(SizeOf(folder / "lumisk_dialog.png"), Pixels(kLumiskTemplate.size));
  EXPECT_EQ(SizeOf(folder / "korvane_chart.png"),
            ChartPixels(kKorvaneTemplate, kKorvaneResultArea.chart));
  EXPECT_EQ(SizeOf(folder / "lumisk_chart.png"),
            ChartPixels(kLumiskTemplate, kLumiskResultArea.chart));
}

// Status 1 means the folder is not there, 2 a wrong number of arguments. The second call names an
// existing folder twice, so only the count can be at fault, and nothing may have been drawn by
// then.
TEST_F(ChartPreviewTest, RefusesAFolderThatIsNotThereAndASecondArgument) {
  TempDir folder;
  EXPECT_EQ(Run((folder / "missing").string()), 1);
  EXPECT_EQ(Run(folder.path().string() + " " + folder.path().string()), 2);
  EXPECT_TRUE(fs::is_empty(folder.path()));
}

}  // namespace
