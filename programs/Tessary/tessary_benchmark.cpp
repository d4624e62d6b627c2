#include <benchmark/benchmark.h>

#include "tessary.h"
#include "testing/program_benchmark.h"

namespace sysid::tessary {
namespace {

// One whole Tessary run in-process on the demonstration's inputs: reading
// both tables and 50 iterations of 101 trials, each a 40-step integration.
void BM_TessaryRun(benchmark::State& state) {
  testing::BenchmarkProgramRun(state, RunTessary,
                               {{kRandomTableFile, RandomTableText()},
                                {kMeasurementFile, TrajectoryText({40, 90, 110, 45, 12})}});
}
BENCHMARK(BM_TessaryRun)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sysid::tessary
