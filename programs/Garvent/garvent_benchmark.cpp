#include <benchmark/benchmark.h>

#include "garvent.h"
#include "signal_generators.h"
#include "testing/program_benchmark.h"

namespace sysid::garvent {
namespace {

// One whole Garvent run in-process: reading both inputs, all 498 steps (the
// rule never fires on this noise), writing the trajectory.
void BM_GarventRun(benchmark::State& state) {
  testing::BenchmarkProgramRun(state, RunGarvent,
                               {{"data1.txt", FormatMSequence(MSequenceValues(10))},
                                {"data2.txt", FormatWhiteNoise(WhiteNoiseValues(600, 0, 0.01))}});
}
BENCHMARK(BM_GarventRun)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sysid::garvent
