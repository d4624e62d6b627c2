// File: dialog_application.h
//
// The start and end of a dialog program: the application, its name (the
// caption of its message boxes) and icon, then the main dialog run modally;
// when the dialog closes the program ends.
//
// Number formatting stays with the C library's "C" conventions whatever the
// user's locale, so that a dialog shows and writes "0.1", never "0,1".

#ifndef SYSID_GUI_COMMON_DIALOG_APPLICATION_H_
#define SYSID_GUI_COMMON_DIALOG_APPLICATION_H_

#include <functional>
#include <memory>

class QDialog;

namespace sysid::gui {

// Makes the C library format and read numbers with '.' again, after a
// QApplication has set the locale from the environment.
void KeepCNumbers();

// Runs the program `application_name` with the main dialog that `make_dialog`
// creates; returns the exit status, 0.
int RunDialogApplication(int& argc, char** argv, const char* application_name,
                         const std::function<std::unique_ptr<QDialog>()>& make_dialog);

}  // namespace sysid::gui

#endif  // SYSID_GUI_COMMON_DIALOG_APPLICATION_H_
