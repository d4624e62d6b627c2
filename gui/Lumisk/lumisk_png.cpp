/*
 * Draws a finished run into a PNG laid out by the dialog template, and plugs that drawing into the
 * command line. The RunLumisk without a picture writer passes WriteRunPicture to the one that
 * takes it.
 */
#include "lumisk_png.h"

#include "lumisk_cli.h"
#include "lumisk_template.h"
#include "result_picture.h"

namespace sysid::lumisk {

std::string WriteRunPicture(const PaneTexts& panes, const std::vector<int>& chart, int count,
                            const std::filesystem::path& file) {
  // The texts stand in the order of the pane ids in kLumiskResultArea: parameters, estimates,
  // errors. Change both together.
  const gui::ResultPicture picture{{panes.parameters, panes.estimates, panes.errors}, count,
                                   gui::ChartTableOf(chart), kSeries};
  if (!gui::WriteResultPicture(file, kLumiskTemplate, kLumiskResultArea, picture)) {
    return file.filename().string() + ": cannot create the file";
  }
  return "";
}

int RunLumisk(const std::vector<std::string>& args, const std::filesystem::path& dir,
              std::ostream& out, std::ostream& err) {
  return RunLumisk(args, dir, out, err, WriteRunPicture);
}

}  // namespace sysid::lumisk
