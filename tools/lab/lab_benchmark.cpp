#include <omp.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <vector>

#include "bias.h"
#include "convergence.h"
#include "lab_input.h"
#include "tracking.h"
#include "order.h"
#include "run_columns.h"

namespace sysid::lab {
namespace {

// The benchmark's thread count: its argument, 0 for all cores.
int Threads(const benchmark::State& state) {
  return state.range(0) == 0 ? omp_get_max_threads() : static_cast<int>(state.range(0));
}

// Times `run_all` (all runs of an experiment, `runs` of them) on the
// benchmark's threads; the counter is runs per second.
template <typename RunAll>
void BenchmarkRuns(benchmark::State& state, int runs, RunAll run_all) {
  const int threads = Threads(state);
  for (auto _ : state) benchmark::DoNotOptimize(run_all(threads));
  state.counters["runs_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * runs, benchmark::Counter::kIsRate);
  state.counters["threads"] = threads;
}

// The tracking experiment at its default size (200 runs of 900 samples, four
// forgetting factors and four windows each) on one thread and on all cores;
// the counter is tracking records (runs) per second.
void BM_LabTracking(benchmark::State& state) {
  const TrackingSettings settings;
  BenchmarkRuns(state, settings.runs, [&](int threads) { return RunTracking(settings, threads); });
}
BENCHMARK(BM_LabTracking)->Arg(1)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// `runs` tracking records streamed as sysid-lab tracking runs them, the runs
// table's rows formatted and dropped.
void BenchmarkStreamedTracking(benchmark::State& state, int runs) {
  TrackingSettings settings;
  settings.runs = runs;
  std::size_t bytes = 0;
  BenchmarkRuns(state, settings.runs, [&](int threads) {
    return StreamTracking(settings, threads, nullptr,
                          [&](const std::string& rows) { bytes += rows.size(); });
  });
  benchmark::DoNotOptimize(bytes);
}

// Streamed records per second on one thread and on all cores.
void BM_LabTrackingStreamed(benchmark::State& state) { BenchmarkStreamedTracking(state, 2000); }
BENCHMARK(BM_LabTrackingStreamed)->Arg(1)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// A million tracking records on 8 threads, streamed with their rows: the aim
// is under 10 seconds, in memory that does not grow with the runs (peak
// memory: /usr/bin/time -v sysid-lab tracking --runs 1000000 --threads 8).
void BM_LabTrackingMillion(benchmark::State& state) { BenchmarkStreamedTracking(state, 1000000); }
BENCHMARK(BM_LabTrackingMillion)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The bias experiment at its default size: 200 runs, four noise levels, 600
// samples, four estimators each.
void BM_LabBias(benchmark::State& state) {
  const BiasSettings settings;
  BenchmarkRuns(state, settings.runs, [&](int threads) { return RunBias(settings, threads); });
}
BENCHMARK(BM_LabBias)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The convergence experiment at its default size: 100 runs, N = 100 .. 3200.
void BM_LabConvergence(benchmark::State& state) {
  const ConvergenceSettings settings;
  BenchmarkRuns(state, settings.runs, [&](int threads) { return RunConvergence(settings, threads); });
}
BENCHMARK(BM_LabConvergence)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The order experiment at its default size: 100 runs, N = 200 and 600, three
// noise levels, three methods.
void BM_LabOrder(benchmark::State& state) {
  const OrderSettings settings;
  BenchmarkRuns(state, settings.runs, [&](int threads) { return RunOrder(settings, threads); });
}
BENCHMARK(BM_LabOrder)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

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

// The cost of one record of the bias experiment (four estimators) against N.
void BM_LabColouredRunLength(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> u = LabInput(n);
  std::uint64_t seed = 1;
  for (auto _ : state) benchmark::DoNotOptimize(EstimateColoured(u, seed++, n, 0.1));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LabColouredRunLength)->RangeMultiplier(2)->Range(600, 9600)->Complexity(benchmark::oN);

// The bias experiment's summary of 200,000 runs (64 columns: four noise
// levels, four estimators, four parameters) from its temporary file: the
// mean, the squared deviations and the robust figures of every column. The
// counter is runs summarised per second; memory stays that of the budget.
void BM_LabSummaryFromFile(benchmark::State& state) {
  constexpr std::size_t kColumns = 64;
  constexpr int kRuns = 200000;
  RunColumns columns(kColumns, std::filesystem::temp_directory_path());
  std::mt19937_64 random(1);
  std::normal_distribution<double> normal;
  std::vector<double> row(kColumns);
  for (int r = 0; r < kRuns; ++r) {
    for (double& v : row) v = -1.5 + 0.01 * normal(random);
    columns.Append(row);
  }
  for (auto _ : state) {
    std::vector<double> means = columns.Sums();
    for (double& m : means) m /= kRuns;
    benchmark::DoNotOptimize(columns.SquaredDeviations(means));
    benchmark::DoNotOptimize(columns.Robust());
  }
  state.counters["runs_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kRuns, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LabSummaryFromFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// 10,000 runs of the tracking experiment on 8 threads: the aim is under a second.
void BM_LabTracking10000(benchmark::State& state) {
  TrackingSettings settings;
  settings.runs = 10000;
  BenchmarkRuns(state, settings.runs, [&](int threads) { return RunTracking(settings, threads); });
}
BENCHMARK(BM_LabTracking10000)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace sysid::lab
