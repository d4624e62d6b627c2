#include <sstream>

#include <benchmark/benchmark.h>

#include "tessary.h"
#include "testing/temp_dir.h"
#include "testsignal.h"

namespace sysid::tessary {
namespace {

// One whole Tessary run in-process on the demonstration's inputs: reading
// both tables and 50 iterations of 101 trials, each a 40-step integration.
void BM_TessaryRun(benchmark::State& state) {
  testing::TempDir dir;
  std::ostringstream tool_out, tool_err;
  testsignal::RunTestSignal({"random", "rand.txt"}, dir.path(), tool_out, tool_err);
  testsignal::RunTestSignal({"trajectory", "simu.txt"}, dir.path(), tool_out, tool_err);
  for (auto _ : state) {
    std::ostringstream out, err;
    benchmark::DoNotOptimize(RunTessary(dir.path(), out, err));
  }
}
BENCHMARK(BM_TessaryRun)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sysid::tessary
