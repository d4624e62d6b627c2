// File: lab_window_testing.h
//
// What the tests and the benchmark of sysid-lab-window share: waiting, with
// the window's events going on, until its computations have ended.

#ifndef SYSID_TOOLS_LAB_WINDOW_LAB_WINDOW_TESTING_H_
#define SYSID_TOOLS_LAB_WINDOW_LAB_WINDOW_TESTING_H_

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "lab_window.h"

namespace sysid::lab_window::testing {

// Runs the window's events until no computation is under way or pending;
// false after `ms` milliseconds.
inline bool WaitUntilIdle(const LabWindow& window, int ms = 60000) {
  QElapsedTimer clock;
  clock.start();
  while (window.busy()) {
    if (clock.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::usleep(200);
  }
  return true;
}

}  // namespace sysid::lab_window::testing

#endif  // SYSID_TOOLS_LAB_WINDOW_LAB_WINDOW_TESTING_H_
