#include <sstream>

#include <benchmark/benchmark.h>

#include "dumarel.h"
#include "test_signals.h"
#include "testing/temp_dir.h"

namespace sysid {
namespace {

// One whole Dumarel run in-process: reading both inputs, 900 steps, writing
// the trajectory.
void BM_DumarelRun(benchmark::State& state) {
  testing::ScopedEnv encoding("SYSID_ENCODING", "UTF-8");
  testing::TempDir dir;
  testing::WriteFile(dir / "m.txt", FormatMSequence(MSequenceValues(10)));
  testing::WriteFile(dir / "whitenoise.txt", FormatWhiteNoise(WhiteNoiseValues(1000, 0, 0.1)));
  for (auto _ : state) {
    std::ostringstream out, err;
    benchmark::DoNotOptimize(RunDumarel(dir.path(), out, err));
  }
}
BENCHMARK(BM_DumarelRun)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sysid
