// File: result_picture.h
//
// A picture of a run's results as the dialog shows them: the three text panes
// and the chart, each a StaticGraph in a sunken frame at its place in the
// dialog template, with the template's labels. The dialog programs' runs
// without a window write it for `--png FILE`.

#ifndef SYSID_GUI_COMMON_RESULT_PICTURE_H_
#define SYSID_GUI_COMMON_RESULT_PICTURE_H_

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include <QRect>
#include <QSize>

#include "static_graph.h"

namespace sysid::gui {

// A text of the template, in dialog units.
struct TemplateLabel {
  const char* text;  // UTF-8
  QRect units;
};

// Where the results stand in a dialog template, all in dialog units.
struct ResultLayout {
  QSize dialog;
  std::array<QRect, 3> panes;
  QRect chart;
  std::vector<TemplateLabel> labels;
};

// The results of one run.
struct ResultPicture {
  std::array<std::string, 3> pane_texts;  // UTF-8, in the order of layout.panes
  int count = 0;
  ChartTable table;
  int series = 1;
};

// Creates the offscreen QApplication that painting needs, when the program has
// none (a run without a window). It lives until the program ends.
void EnsureOffscreenApplication();

// Writes the picture as a PNG file at the size the dialog font gives the
// template. False when the file cannot be written.
[[nodiscard]] bool WriteResultPicture(const std::filesystem::path& file, const ResultLayout& layout,
                                      const ChartVariant& variant, const ResultPicture& picture);

}  // namespace sysid::gui

#endif  // SYSID_GUI_COMMON_RESULT_PICTURE_H_
