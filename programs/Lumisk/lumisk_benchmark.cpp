#include <benchmark/benchmark.h>

#include "lumisk.h"
#include "testing/temp_dir.h"

namespace sysid::lumisk {
namespace {

class QuietSink : public MessageSink {
 public:
  void Show(std::string_view) override {}
};

// One whole "算法执行" in-process: both signal files read back, the CAR pass,
// the noise estimate, the CARMA pass and every data and results file.
// Arguments: model (1 or 2), register length n, record length N, start p.
void BM_LumiskRun(benchmark::State& state) {
  testing::ScopedEnv encoding("SYSID_ENCODING", "UTF-8");
  testing::TempDir dir;
  QuietSink sink;
  LumiskFields fields;
  fields.model_one = state.range(0) == 1;
  fields.register_length = static_cast<int>(state.range(1));
  fields.length = static_cast<int>(state.range(2));
  fields.start = static_cast<int>(state.range(3));
  if (!PressWhiteNoise(dir.path(), fields, sink) || !PressMSequence(dir.path(), fields, sink)) {
    state.SkipWithError("the signal files could not be written");
    return;
  }
  for (auto _ : state) {
    const EstimationResult result = RunEstimation(dir.path(), fields, sink);
    if (result.outcome != RunOutcome::kPresented) state.SkipWithError("the run gave no results");
    benchmark::DoNotOptimize(result.chart.data());
  }
}
// The dialog's defaults, and the longest record: n = 13, Mlen = 8191, p = 0.
BENCHMARK(BM_LumiskRun)
    ->ArgNames({"model", "n", "N", "p"})
    ->Args({1, 10, 600, 103})
    ->Args({2, 10, 600, 103})
    ->Args({1, 13, 8191, 0})
    ->Args({2, 13, 8191, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sysid::lumisk
