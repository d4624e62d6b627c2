#include <benchmark/benchmark.h>

#include "corvath.h"
#include "signal_file.h"
#include "signal_generators.h"
#include "testing/program_benchmark.h"
#include "testing/temp_dir.h"

namespace sysid::corvath {
namespace {

class CorvathInputs {
 public:
  CorvathInputs() {
    testing::WriteFile(dir_ / "mxulie1.txt", FormatMSequence(MSequenceValues(8)));
    testing::WriteFile(dir_ / "baizaosheng1.txt",
                       FormatWhiteNoise(WhiteNoiseValues(kCorvathSamples, 0, 0.1)));
  }
  const std::filesystem::path& path() const { return dir_.path(); }

 private:
  testing::ScopedEnv encoding_{"SYSID_ENCODING", "UTF-8"};
  testing::TempDir dir_;
};

// One whole Corvath run in-process: reading both inputs, the six fits,
// writing z.txt and shuchu.txt.
void BM_CorvathRun(benchmark::State& state) {
  CorvathInputs inputs;
  testing::BenchmarkProgramRunInDir(state, RunCorvath, inputs.path());
}
BENCHMARK(BM_CorvathRun)->Unit(benchmark::kMicrosecond);

// Only the reading of both inputs, for comparison with the whole run.
void BM_CorvathReadInputs(benchmark::State& state) {
  CorvathInputs inputs;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ReadSignalFile(inputs.path() / "mxulie1.txt", kCorvathSamples));
    benchmark::DoNotOptimize(ReadSignalFile(inputs.path() / "baizaosheng1.txt", kCorvathSamples));
  }
}
BENCHMARK(BM_CorvathReadInputs)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sysid::corvath
