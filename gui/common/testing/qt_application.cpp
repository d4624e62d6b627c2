#include "testing/qt_application.h"

#include <memory>

#include <QApplication>

#include "dialog_application.h"
#include "render.h"

namespace sysid::gui::testing {
namespace {

std::unique_ptr<QApplication>& Application() {
  static std::unique_ptr<QApplication> application;
  return application;
}

// Ends the application after the last test, while Qt's own objects (the
// input devices of QTest's key and mouse events among them) are still there.
class QtEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { Application().reset(); }
};

[[maybe_unused]] ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

void EnsureQtApplication() {
  static int argc = 1;
  static char name[] = "gui_test";
  static char* argv[] = {name, nullptr};
  if (QApplication::instance() != nullptr) return;
  UseOffscreenPlatformUnlessSet();
  Application() = std::make_unique<QApplication>(argc, argv);
  KeepCNumbers();
}

}  // namespace sysid::gui::testing
