// File: korvane_png.h
//
// The picture of a run for `korvane --run --png FILE`: the three text panes,
// their group's title "参数输出：" and the curve chart, drawn by StaticGraph
// where the dialog's template (korvane_template.h) puts them.

#ifndef SYSID_GUI_KORVANE_KORVANE_PNG_H_
#define SYSID_GUI_KORVANE_KORVANE_PNG_H_

#include <filesystem>
#include <string>

#include "korvane.h"

namespace sysid::korvane {

// Writes the panes and the curve of `result` to the PNG file `file`. Returns
// "" when it was written, otherwise what went wrong, naming the file (UTF-8).
[[nodiscard]] std::string WriteKorvanePng(const KorvaneResult& result,
                                          const std::filesystem::path& file);

}  // namespace sysid::korvane

#endif  // SYSID_GUI_KORVANE_KORVANE_PNG_H_
