#include <sstream>

#include <benchmark/benchmark.h>

#include "elvaris.h"
#include "test_signals.h"
#include "testing/temp_dir.h"

namespace sysid {
namespace {

// One whole Elvaris run in-process: reading both inputs, 600 steps, writing
// the trace and the result.
void BM_ElvarisRun(benchmark::State& state) {
  testing::ScopedEnv encoding("SYSID_ENCODING", "UTF-8");
  testing::TempDir dir;
  testing::WriteFile(dir / "m.txt", FormatMSequence(MSequenceValues(10)));
  testing::WriteFile(dir / "wnoise.txt", FormatWhiteNoise(WhiteNoiseValues(607, 0, 0.01)));
  for (auto _ : state) {
    std::ostringstream out, err;
    benchmark::DoNotOptimize(RunElvaris(dir.path(), out, err));
  }
}
BENCHMARK(BM_ElvarisRun)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sysid
