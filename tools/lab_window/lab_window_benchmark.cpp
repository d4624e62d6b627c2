#include <QApplication>
#include <QChartView>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "dialog_application.h"
#include "lab_window.h"
#include "lab_window_testing.h"

namespace sysid::lab_window {
namespace {

QApplication& Application() {
  static int argc = 1;
  static char name[] = "suite_benchmark";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication application(argc, argv);
  gui::KeepCNumbers();
  return application;
}

// From a changed setting to the redrawn figure, through the window: 1,000
// tracking runs of 900 samples on all cores, the seed changed each time,
// until the figure shown has been painted again. The aim is under 200 ms.
void BM_LabWindowRedraw(benchmark::State& state) {
  Application();
  QTemporaryDir dir;
  QSettings settings(dir.filePath("window.conf"), QSettings::IniFormat);
  LabWindow window(settings);
  window.resize(1360, 720);
  window.show();
  window.ShowExperiment("tracking");
  window.SetSetting("runs", "1000");
  window.SetSetting("samples", "900");
  testing::WaitUntilIdle(window);
  int seed = 1;
  for (auto _ : state) {
    const int drawn = window.drawn_count();
    window.SetSetting("seed", std::to_string(++seed));
    // The window's thread sleeps until an event comes, as in the window's
    // own event loop, and leaves the cores to the runs.
    while (window.drawn_count() == drawn) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    auto* view = qobject_cast<QChartView*>(window.figures().currentWidget());
    benchmark::DoNotOptimize(view->grab());
  }
}
BENCHMARK(BM_LabWindowRedraw)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace
}  // namespace sysid::lab_window
