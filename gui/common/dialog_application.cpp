#include "dialog_application.h"

#include <clocale>

#include <QApplication>
#include <QDialog>
#include <QString>

#include "app_icon.h"
#include "dialog_units.h"
#include "modal.h"

namespace sysid::gui {

void KeepCNumbers() { std::setlocale(LC_NUMERIC, "C"); }

int RunDialogApplication(int& argc, char** argv, const char* application_name,
                         const std::function<std::unique_ptr<QDialog>()>& make_dialog) {
  QApplication application(argc, argv);
  KeepCNumbers();
  QApplication::setApplicationName(QString::fromUtf8(application_name));
  QApplication::setWindowIcon(ApplicationIcon());
  // Every window of the program, message boxes, menus and dropped lists
  // among them, in the font of the dialogs' templates.
  QApplication::setFont(DialogFont());
  const std::unique_ptr<QDialog> dialog = make_dialog();
  RunModal(*dialog);
  return 0;
}

}  // namespace sysid::gui
