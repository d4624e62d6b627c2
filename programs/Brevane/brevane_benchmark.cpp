#include <benchmark/benchmark.h>

#include "brevane.h"
#include "signal_generators.h"
#include "testing/program_benchmark.h"

namespace sysid::brevane {
namespace {

// One whole Brevane run in-process: reading both inputs, the batch estimate,
// the window steps up to the stop (step 774 on this noise), writing both files.
void BM_BrevaneRun(benchmark::State& state) {
  testing::BenchmarkProgramRun(state, RunBrevane,
                               {{"M序列.txt", FormatMSequence(MSequenceValues(10))},
                                {"Gauss2.txt", FormatWhiteNoise(WhiteNoiseValues(902, 0, 0.01))}});
}
BENCHMARK(BM_BrevaneRun)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sysid::brevane
