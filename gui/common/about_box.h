// File: about_box.h
//
// The about box of the dialog programs: the application icon, one line of
// text and an OK button "确定", 235 x 55 dialog units, run modally.

#ifndef SYSID_GUI_COMMON_ABOUT_BOX_H_
#define SYSID_GUI_COMMON_ABOUT_BOX_H_

#include "dialog.h"

namespace sysid::gui {

// Runs the about box owned by `owner` until it is closed.
void RunAboutBox(QWidget& owner, const AboutText& about);

}  // namespace sysid::gui

#endif  // SYSID_GUI_COMMON_ABOUT_BOX_H_
