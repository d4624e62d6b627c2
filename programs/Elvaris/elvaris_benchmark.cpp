#include <benchmark/benchmark.h>

#include "elvaris.h"
#include "signal_generators.h"
#include "testing/program_benchmark.h"

namespace sysid::elvaris {
namespace {

// One whole Elvaris run in-process: reading both inputs, 600 steps, writing
// the trace and the result.
void BM_ElvarisRun(benchmark::State& state) {
  testing::BenchmarkProgramRun(state, RunElvaris,
                               {{"m.txt", FormatMSequence(MSequenceValues(10))},
                                {"wnoise.txt", FormatWhiteNoise(WhiteNoiseValues(607, 0, 0.01))}});
}
BENCHMARK(BM_ElvarisRun)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sysid::elvaris
