#include <benchmark/benchmark.h>

#include "korvane.h"
#include "signal_generators.h"
#include "testing/temp_dir.h"

namespace sysid::korvane {
namespace {

using Method = KorvaneResult (*)(const std::filesystem::path&, int, int);

// One method on the signal files the run button writes: register length 10
// with the default N = 600, and register length 13 with the largest N the
// dialog accepts, 8190. Reading, simulating, estimating and writing.
void RunMethod(benchmark::State& state, Method method) {
  const int length = static_cast<int>(state.range(0));
  const int register_length = length < 1023 ? 10 : 13;
  testing::ScopedEnv encoding("SYSID_ENCODING", "UTF-8");
  testing::TempDir dir;
  testing::WriteFile(dir / kMSequenceFileName, FormatMSequence(MSequenceValues(register_length)));
  testing::WriteFile(dir / kWhiteNoiseFileName, FormatWhiteNoise(WhiteNoiseValues(length, 0, 0.1)));
  for (auto _ : state) {
    KorvaneResult result = method(dir.path(), length, 0);
    if (!result.completed) state.SkipWithError(result.problem.c_str());
    benchmark::DoNotOptimize(result);
  }
}

void BM_KorvaneOrderRecursionAic(benchmark::State& state) { RunMethod(state, OrderRecursionAic); }
void BM_KorvaneFTestSearch(benchmark::State& state) { RunMethod(state, FTestSearch); }
void BM_KorvanePureAicSearch(benchmark::State& state) { RunMethod(state, PureAicSearch); }
BENCHMARK(BM_KorvaneOrderRecursionAic)->Arg(600)->Arg(8190)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KorvaneFTestSearch)->Arg(600)->Arg(8190)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KorvanePureAicSearch)->Arg(600)->Arg(8190)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sysid::korvane
