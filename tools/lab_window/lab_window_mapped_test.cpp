// The window on a real display (an X server; CTest starts one with
// xvfb-run): it opens, is mapped and exposed, draws, and closes cleanly.
#include "lab_window.h"

#include <QGuiApplication>
#include <QSettings>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include "lab_window_testing.h"
#include "testing/qt_application.h"
#include "testing/temp_dir.h"

namespace sysid::lab_window {
namespace {

TEST(LabWindowOnADisplay, OpensMapsDrawsAndClosesCleanly) {
  gui::testing::EnsureQtApplication();
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  sysid::testing::TempDir dir;
  QSettings settings(QString::fromStdString((dir / "window.conf").string()), QSettings::IniFormat);
  {
    LabWindow window(settings);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 10000));
    ASSERT_NE(window.windowHandle(), nullptr);
    EXPECT_TRUE(window.windowHandle()->isExposed());
    ASSERT_TRUE(testing::WaitUntilIdle(window));
    EXPECT_NE(window.drawn(), nullptr) << window.message().toStdString();
    EXPECT_TRUE(window.close());
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.isVisible());
  }
  QCoreApplication::processEvents();
}

}  // namespace
}  // namespace sysid::lab_window
