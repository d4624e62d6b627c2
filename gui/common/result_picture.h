// File: result_picture.h
//
// A picture of a run's results as the dialog shows them, for the dialog
// programs' runs without a window (`--png FILE`): the dialog's size and
// background, and of its template only the controls of the ResultArea and
// the captions the template marks kResultCaption, each at its place in the
// template and drawn as the dialog draws it. The text panes and the chart
// are StaticGraph controls of the template's chart variant; a caption is a
// label, or the title of a group box without the box's frame.

#ifndef SYSID_GUI_COMMON_RESULT_PICTURE_H_
#define SYSID_GUI_COMMON_RESULT_PICTURE_H_

#include <array>
#include <filesystem>
#include <string>

#include <QImage>

#include "dialog_template.h"
#include "static_graph.h"

namespace sysid::gui {

// The results of one run.
struct ResultPicture {
  std::array<std::string, 3> pane_texts;  // UTF-8, for the panes of the ResultArea in order
  int count = 0;
  ChartTable table;
  int series = 1;
};

// Creates the offscreen QApplication that painting needs, when the program has
// none (a run without a window). It lives until the program ends.
void EnsureOffscreenApplication();

// The picture at the size the dialog font gives the template. A control of
// `area` that the template lacks, or has as another kind than a chart, is a
// BindingError (dialog.h).
[[nodiscard]] QImage ResultPictureImage(const DialogTemplate& dialog_template,
                                        const ResultArea& area, const ResultPicture& picture);
// The same, written as a PNG file; false when the file cannot be written.
[[nodiscard]] bool WriteResultPicture(const std::filesystem::path& file,
                                      const DialogTemplate& dialog_template,
                                      const ResultArea& area, const ResultPicture& picture);
// The chart of `area` alone, without its frame, at its size in the template,
// written as a PNG file; false when the file cannot be written.
[[nodiscard]] bool WriteChartPicture(const std::filesystem::path& file,
                                     const DialogTemplate& dialog_template,
                                     const ResultArea& area, const ResultPicture& picture);

}  // namespace sysid::gui

#endif  // SYSID_GUI_COMMON_RESULT_PICTURE_H_
