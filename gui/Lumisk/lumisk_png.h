// File: lumisk_png.h
//
// A picture of a run for `lumisk --png FILE`: the three panes with their
// labels and the output chart, drawn by the chart control where template 102
// (lumisk_template.h) puts them.

#ifndef SYSID_GUI_LUMISK_LUMISK_PNG_H_
#define SYSID_GUI_LUMISK_LUMISK_PNG_H_

#include <filesystem>
#include <string>
#include <vector>

#include "lumisk.h"

namespace sysid::lumisk {

// Draws the panes and the chart table (`count` rows of 3 values in chart
// units) into the PNG file `file`. Returns "" when it was written, otherwise
// why not (UTF-8, naming the file).
[[nodiscard]] std::string WriteRunPicture(const PaneTexts& panes, const std::vector<int>& chart,
                                          int count, const std::filesystem::path& file);

}  // namespace sysid::lumisk

#endif  // SYSID_GUI_LUMISK_LUMISK_PNG_H_
