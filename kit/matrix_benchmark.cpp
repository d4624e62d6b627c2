#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "matrix.h"

namespace sysid {
namespace {

// The largest inversion of the suite: Fenoval's 51-by-51 normal matrix.
void BM_Matinv51(benchmark::State& state) {
  constexpr int n = 51;
  std::vector<double> a(n * n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) a[i * n + j] = std::sin(0.3 * i + 0.7 * j) + (i == j ? n : 0.0);
  }
  std::vector<double> work(n * n);
  for (auto _ : state) {
    work = a;
    benchmark::DoNotOptimize(matinv(work.data(), n, SingularityTest::kNegligiblePivot));
  }
}
BENCHMARK(BM_Matinv51);

}  // namespace
}  // namespace sysid
