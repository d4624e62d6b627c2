#include <vector>

#include <benchmark/benchmark.h>

#include "matrix.h"
#include "multi_step.h"
#include "signal_generators.h"
#include "testing/program_benchmark.h"
#include "testing/temp_dir.h"

namespace sysid::fenoval {
namespace {

std::vector<double> MSequence(int register_length) {
  const std::vector<int> m = MSequenceValues(register_length);
  return {m.begin(), m.end()};
}

// Fenoval's stage 1: 601 equations in 51 unknowns, the normal matrix
// (a 51 x 601 x 51 product), its inversion, and the products with
// Phi^T (51 x 51 x 601) and z.
void BM_FenovalStage1(benchmark::State& state) {
  const std::vector<double> u = MSequence(10);
  const std::vector<double> y = WhiteNoiseValues(kFenoval.record_length, 0, 1.0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(EstimateImpulseResponse(u, y, kFenoval.equations, SingularReport{}));
  }
}
BENCHMARK(BM_FenovalStage1)->Unit(benchmark::kMicrosecond);

// One of the two large products of stage 1 alone: Phi^T Phi.
void BM_FenovalNormalMatrix(benchmark::State& state) {
  constexpr int m = kFenoval.equations;
  std::vector<double> phi(m * kImpulseTerms), phi_t(kImpulseTerms * m);
  const std::vector<double> u = MSequence(10);
  for (int i = 0; i < m; ++i) {
    for (int j = 0; j < kImpulseTerms; ++j) {
      phi[i * kImpulseTerms + j] = phi_t[j * m + i] = u[i + 50 - j];
    }
  }
  std::vector<double> normal(kImpulseTerms * kImpulseTerms);
  for (auto _ : state) {
    matmul(phi_t.data(), phi.data(), kImpulseTerms, m, kImpulseTerms, normal.data());
    benchmark::DoNotOptimize(normal.data());
  }
}
BENCHMARK(BM_FenovalNormalMatrix)->Unit(benchmark::kMicrosecond);

// One whole Fenoval run in-process: reading, the three stages, writing.
void BM_FenovalRun(benchmark::State& state) {
  testing::ScopedEnv encoding("SYSID_ENCODING", "UTF-8");
  testing::TempDir dir;
  testing::WriteFile(dir / kMultiStepInputFile, FormatMSequence(MSequenceValues(10)));
  testing::WriteFile(dir / kFenoval.noise_file,
                     FormatWhiteNoise(WhiteNoiseValues(kFenoval.record_length, 0, 0.1)));
  testing::BenchmarkProgramRunInDir(state, RunFenoval, dir.path());
}
BENCHMARK(BM_FenovalRun)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sysid::fenoval
