// File: screenshot.h
//
// Pictures of dialogs in tests: a look for colours, the dialog's result area
// beside the picture of a run (result_picture.h), and a copy for a person to
// look at when SYSID_SCREENSHOT_DIR names a folder.

#ifndef SYSID_GUI_COMMON_TESTING_SCREENSHOT_H_
#define SYSID_GUI_COMMON_TESTING_SCREENSHOT_H_

#include <filesystem>
#include <string>

#include <QImage>
#include <QRect>

#include "dialog.h"

namespace sysid::gui::testing {

// Whether a pixel of `rect` in `image` has exactly `colour`.
[[nodiscard]] bool HasColour(const QImage& image, const QRect& rect, QRgb colour);

// A grab of `dialog` in which only its result area shows: the controls of
// `area` and the captions that `dialog_template` marks kResultCaption (a label
// or group box of that text). The other controls are hidden for the grab.
[[nodiscard]] QImage ResultAreaScreenshot(Dialog& dialog, const DialogTemplate& dialog_template,
                                          const ResultArea& area);

// Where `a` and `b` differ in their ink (pixels darker than the light greys of
// frames and group boxes: text, curves, axes and the panes' dark frame lines,
// not backgrounds or the light edges of a frame): "" when both draw the same,
// else how many pixels differ and the rectangle that holds them. Images of
// different sizes differ.
[[nodiscard]] std::string InkDifference(const QImage& a, const QImage& b);

// Where the picture of a run in the PNG file `picture` and the result area of
// `dialog` (ResultAreaScreenshot) differ in their ink: "" when they agree.
[[nodiscard]] std::string PictureDiffersFromDialog(const std::filesystem::path& picture,
                                                   Dialog& dialog,
                                                   const DialogTemplate& dialog_template,
                                                   const ResultArea& area);

// Writes `image` as the PNG file `file_name` in the folder SYSID_SCREENSHOT_DIR
// names; false when that file cannot be written. Without the variable it
// writes nothing and is true.
[[nodiscard]] bool KeepScreenshotIfAsked(const QImage& image, const char* file_name);

}  // namespace sysid::gui::testing

#endif  // SYSID_GUI_COMMON_TESTING_SCREENSHOT_H_
