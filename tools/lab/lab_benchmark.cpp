#include <omp.h>

#include <benchmark/benchmark.h>

#include "coloured.h"
#include "tracking.h"

namespace sysid::lab {
namespace {

// The tracking experiment at its default size (200 runs of 900 samples, four
// forgetting factors and four windows each) on one thread and on all cores;
// the counter is runs per second.
void BM_LabTracking(benchmark::State& state) {
  const int threads = state.range(0) == 0 ? omp_get_max_threads() : static_cast<int>(state.range(0));
  TrackingSettings settings;
  for (auto _ : state) benchmark::DoNotOptimize(RunTracking(settings, threads));
  state.counters["runs_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * settings.runs,
                         benchmark::Counter::kIsRate);
  state.counters["threads"] = threads;
}
BENCHMARK(BM_LabTracking)->Arg(1)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

int Threads(const benchmark::State& state) {
  return state.range(0) == 0 ? omp_get_max_threads() : static_cast<int>(state.range(0));
}

// The bias experiment at its default size: 200 runs, four noise levels, 600
// samples, three estimators each.
void BM_LabBias(benchmark::State& state) {
  BiasSettings settings;
  for (auto _ : state) benchmark::DoNotOptimize(RunBias(settings, Threads(state)));
  state.counters["runs_per_s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * settings.runs, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LabBias)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The convergence experiment at its default size: 100 runs, N = 100 .. 3200.
void BM_LabConvergence(benchmark::State& state) {
  ConvergenceSettings settings;
  for (auto _ : state) benchmark::DoNotOptimize(RunConvergence(settings, Threads(state)));
  state.counters["runs_per_s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * settings.runs, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LabConvergence)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The cost of one tracking run against its length N: linear in N.
void BM_LabTrackingRunLength(benchmark::State& state) {
  TrackingSettings settings;
  settings.samples = static_cast<int>(state.range(0));
  const std::vector<double> u = LabInput(settings.samples + 2);
  int run = 0;
  for (auto _ : state) benchmark::DoNotOptimize(RunTrackingOnce(settings, u, run++));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LabTrackingRunLength)->RangeMultiplier(2)->Range(900, 14400)->Complexity(benchmark::oN);

// 10,000 runs of the tracking experiment on 8 threads: the aim is under a second.
void BM_LabTracking10000(benchmark::State& state) {
  TrackingSettings settings;
  settings.runs = 10000;
  for (auto _ : state) benchmark::DoNotOptimize(RunTracking(settings, 8));
  state.counters["runs_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * settings.runs,
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LabTracking10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace sysid::lab
