// File: dialog_program.h
//
// main() of a dialog program's window program: the dialog, or a windowless
// run that draws a picture (--png), with Qt loaded.

#ifndef SYSID_GUI_COMMON_DIALOG_PROGRAM_H_
#define SYSID_GUI_COMMON_DIALOG_PROGRAM_H_

#include <filesystem>
#include <functional>
#include <memory>

#include "windowless.h"

class QDialog;

namespace sysid::gui {

// Without arguments, or with Qt's own alone, `make_dialog` opens the dialog
// in the working directory; with arguments `command` runs them (Qt's own left
// out) there on standard output and standard error.
int DialogProgramMain(
    int argc, char** argv, const char* application_name,
    const std::function<std::unique_ptr<QDialog>(const std::filesystem::path& dir)>& make_dialog,
    const WindowlessCommand& command);

}  // namespace sysid::gui

#endif  // SYSID_GUI_COMMON_DIALOG_PROGRAM_H_
