#include "testing/qt_application.h"

#include <QApplication>

#include "dialog_application.h"
#include "render.h"

namespace sysid::gui::testing {

void EnsureQtApplication() {
  static int argc = 1;
  static char name[] = "gui_test";
  static char* argv[] = {name, nullptr};
  if (QApplication::instance() != nullptr) return;
  UseOffscreenPlatformUnlessSet();
  // Kept reachable until the program ends and never destroyed: Qt's own
  // input devices (those of QTest's key and mouse events) are gone by the
  // time a static application would be torn down.
  static QApplication* const application = new QApplication(argc, argv);
  (void)application;
  KeepCNumbers();
}

}  // namespace sysid::gui::testing
