#include <sstream>

#include <benchmark/benchmark.h>

#include "garvent.h"
#include "test_signals.h"
#include "testing/temp_dir.h"

namespace sysid {
namespace {

// One whole Garvent run in-process: reading both inputs, all 498 steps (the
// rule never fires on this noise), writing the trajectory.
void BM_GarventRun(benchmark::State& state) {
  testing::ScopedEnv encoding("SYSID_ENCODING", "UTF-8");
  testing::TempDir dir;
  testing::WriteFile(dir / "data1.txt", FormatMSequence(MSequenceValues(10)));
  testing::WriteFile(dir / "data2.txt", FormatWhiteNoise(WhiteNoiseValues(600, 0, 0.01)));
  for (auto _ : state) {
    std::ostringstream out, err;
    benchmark::DoNotOptimize(RunGarvent(dir.path(), out, err));
  }
}
BENCHMARK(BM_GarventRun)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sysid
