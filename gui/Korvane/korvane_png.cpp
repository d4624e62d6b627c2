#include "korvane_png.h"

#include <memory>

#include "result_picture.h"

namespace sysid::korvane {
namespace {

// Where Korvane's template puts the three panes, their group's title and the
// curve chart; the template gives no size of its own, so the picture ends
// seven units past the rightmost and the lowest control.
const gui::ResultLayout& KorvaneResultLayout() {
  static const gui::ResultLayout layout{
      {419, 320},
      {{{149, 17, 86, 131}, {237, 17, 86, 131}, {325, 17, 86, 131}}},
      {7, 152, 405, 161},
      {{"参数输出：", {149, 6, 60, 9}}}};
  return layout;
}

}  // namespace

std::string WriteKorvanePng(const KorvaneResult& result, const std::filesystem::path& file) {
  const gui::ResultPicture picture{
      {result.reference_pane, result.estimate_pane, result.error_pane},
      static_cast<int>(result.curve.size()),
      gui::ChartTableOf(result.curve),
      1};
  if (!gui::WriteResultPicture(file, KorvaneResultLayout(), gui::kKorvaneChart, picture)) {
    return file.filename().string() + ": cannot create the file";
  }
  return "";
}

}  // namespace sysid::korvane
