#include <benchmark/benchmark.h>

#include "dumarel.h"
#include "signal_generators.h"
#include "testing/program_benchmark.h"

namespace sysid::dumarel {
namespace {

// One whole Dumarel run in-process: reading both inputs, 900 steps, writing
// the trajectory.
void BM_DumarelRun(benchmark::State& state) {
  testing::BenchmarkProgramRun(state, RunDumarel,
                               {{"m.txt", FormatMSequence(MSequenceValues(10))},
                                {"whitenoise.txt", FormatWhiteNoise(WhiteNoiseValues(1000, 0, 0.1))}});
}
BENCHMARK(BM_DumarelRun)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sysid::dumarel
