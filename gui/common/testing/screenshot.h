// File: screenshot.h
//
// Pictures of dialogs in tests: a look for colours, and a copy for a person
// to look at when SYSID_SCREENSHOT_DIR names a folder.

#ifndef SYSID_GUI_COMMON_TESTING_SCREENSHOT_H_
#define SYSID_GUI_COMMON_TESTING_SCREENSHOT_H_

#include <QImage>
#include <QRect>

namespace sysid::gui::testing {

// Whether a pixel of `rect` in `image` has exactly `colour`.
[[nodiscard]] bool HasColour(const QImage& image, const QRect& rect, QRgb colour);

// Writes `image` as the PNG file `file_name` in the folder SYSID_SCREENSHOT_DIR
// names; false when that file cannot be written. Without the variable it
// writes nothing and is true.
[[nodiscard]] bool KeepScreenshotIfAsked(const QImage& image, const char* file_name);

}  // namespace sysid::gui::testing

#endif  // SYSID_GUI_COMMON_TESTING_SCREENSHOT_H_
