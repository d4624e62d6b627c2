#include <benchmark/benchmark.h>

#include <string>

#include "equation_error.h"
#include "fit.h"
#include "seeded_noise.h"
#include "testing/temp_dir.h"
#include "text.h"

namespace sysid::fit {
namespace {

using sysid::testing::TempDir;
using sysid::testing::WriteFile;

// ARX(2, 2) by least squares on a table of N samples, as sysid-fit computes
// it: the record read and checked, the fit streamed over the estimation part,
// the validation part read, simulated, predicted and its residuals tested.
// The outputs are not written.
void BM_FitArxLeastSquares(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> u = SeededWhiteNoise(1, n, 0.0, 1.0);
  const std::vector<double> y = SimulateEquationError({{-1.5, 0.7}, {1.0, 0.5}, {}}, u, SeededWhiteNoise(2, n, 0.0, 0.1));
  std::string table = "u,y\n";
  table.reserve(static_cast<std::size_t>(n) * 40);
  for (int k = 0; k < n; ++k) table += StrFormat("%.12g,%.12g\n", u[k], y[k]);
  TempDir dir;
  WriteFile(dir / "record.csv", table);
  FitRequest request;
  request.source.table = dir / "record.csv";
  for (auto _ : state) {
    const FitRun run = ComputeFit(request);
    benchmark::DoNotOptimize(run.fit_simulated);
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_FitArxLeastSquares)
    ->Arg(100000)
    ->Arg(300000)
    ->Arg(1000000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sysid::fit
