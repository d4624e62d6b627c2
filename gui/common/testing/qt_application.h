// File: qt_application.h
//
// The one QApplication of a GUI test program, on Qt's offscreen platform
// unless QT_QPA_PLATFORM says otherwise.

#ifndef SYSID_GUI_COMMON_TESTING_QT_APPLICATION_H_
#define SYSID_GUI_COMMON_TESTING_QT_APPLICATION_H_

#include <gtest/gtest.h>

namespace sysid::gui::testing {

// Creates the application on the first call; it lives until the program ends.
void EnsureQtApplication();

// A fixture for tests that create widgets or paint.
class QtTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureQtApplication(); }
};

}  // namespace sysid::gui::testing

#endif  // SYSID_GUI_COMMON_TESTING_QT_APPLICATION_H_
