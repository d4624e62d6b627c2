#include <sstream>

#include <benchmark/benchmark.h>

#include "brevane.h"
#include "test_signals.h"
#include "testing/temp_dir.h"

namespace sysid {
namespace {

// One whole Brevane run in-process: reading both inputs, the batch estimate,
// the window steps up to the stop (step 774 on this noise), writing both files.
void BM_BrevaneRun(benchmark::State& state) {
  testing::ScopedEnv encoding("SYSID_ENCODING", "UTF-8");
  testing::TempDir dir;
  testing::WriteFile(dir / "M序列.txt", FormatMSequence(MSequenceValues(10)));
  testing::WriteFile(dir / "Gauss2.txt", FormatWhiteNoise(WhiteNoiseValues(902, 0, 0.01)));
  for (auto _ : state) {
    std::ostringstream out, err;
    benchmark::DoNotOptimize(RunBrevane(dir.path(), out, err));
  }
}
BENCHMARK(BM_BrevaneRun)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sysid
