/*
 * Draws a finished run into a PNG laid out by the dialog's template. The shorter RunKorvaneCommand
 * passes that function on as the drawing step, so its callers can make pictures.
 */
#include "korvane_png.h"

#include "korvane_cli.h"
#include "korvane_template.h"
#include "result_picture.h"

namespace sysid::korvane {

std::string WriteKorvanePng(const KorvaneResult& result, const std::filesystem::path& file) {
  const gui::ResultPicture picture{
      {result.reference_pane, result.estimate_pane, result.error_pane},
      static_cast<int>(result.curve.size()),
      gui::ChartTableOf(result.curve),
      1};
  if (!gui::WriteResultPicture(file, kKorvaneTemplate, kKorvaneResultArea, picture)) {
    // Only the last part of the path is named, without its folder.
    return file.filename().string() + ": cannot create the file";
  }
  return "";
}

int RunKorvaneCommand(const std::vector<std::string>& args, const std::filesystem::path& dir,
                      std::ostream& out, std::ostream& err) {
  return RunKorvaneCommand(args, dir, out, err, WriteKorvanePng);
}

}  // namespace sysid::korvane
