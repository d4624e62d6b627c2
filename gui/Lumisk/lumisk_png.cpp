#include "lumisk_png.h"

#include <memory>

#include "result_picture.h"

namespace sysid::lumisk {
namespace {

// Where template 102 puts the three panes, their labels and the output chart.
const gui::ResultLayout& LumiskResultLayout() {
  static const gui::ResultLayout layout{
      {444, 315},
      {{{150, 14, 91, 129}, {248, 14, 91, 129}, {346, 14, 91, 129}}},
      {7, 146, 430, 162},
      {{"模型参数：", {150, 4, 60, 9}}, {"辨识参数：", {248, 4, 60, 9}}, {"辨识误差：", {346, 4, 60, 9}}}};
  return layout;
}

}  // namespace

std::string WriteRunPicture(const PaneTexts& panes, const std::vector<int>& chart, int count,
                            const std::filesystem::path& file) {
  const gui::ResultPicture picture{{panes.parameters, panes.estimates, panes.errors}, count,
                                   gui::ChartTableOf(chart), 3};
  if (!gui::WriteResultPicture(file, LumiskResultLayout(), gui::kLumiskChart, picture)) {
    return file.filename().string() + ": cannot create the file";
  }
  return "";
}

}  // namespace sysid::lumisk
