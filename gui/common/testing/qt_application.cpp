#include "testing/qt_application.h"

#include <QApplication>

#include "dialog_application.h"
#include "render.h"

namespace sysid::gui::testing {

void EnsureQtApplication() {
  static int argc = 1;
  static char name[] = "gui_test";
  static char* argv[] = {name, nullptr};
  UseOffscreenPlatformUnlessSet();
  static QApplication application(argc, argv);
  KeepCNumbers();
}

}  // namespace sysid::gui::testing
