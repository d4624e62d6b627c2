#include "testing/qt_application.h"

#include "result_picture.h"

namespace sysid::gui::testing {

void EnsureQtApplication() { EnsureOffscreenApplication(); }

}  // namespace sysid::gui::testing
