// File: program_benchmark.h
//
// One whole console-program run per benchmark iteration, in-process, in a
// fresh directory that holds the program's inputs. For benchmark sources only.

#ifndef SYSID_KIT_TESTING_PROGRAM_BENCHMARK_H_
#define SYSID_KIT_TESTING_PROGRAM_BENCHMARK_H_

#include <initializer_list>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "testing/temp_dir.h"

namespace sysid::testing {

struct InputFile {
  const char* name;  // UTF-8, created in UTF-8 (the run uses SYSID_ENCODING=UTF-8)
  std::string contents;
};

// `run` is a program's method: int(const path& dir, std::ostream& out, std::ostream& err).
template <typename Run>
void BenchmarkProgramRun(benchmark::State& state, Run run, std::initializer_list<InputFile> inputs) {
  ScopedEnv encoding("SYSID_ENCODING", "UTF-8");
  TempDir dir;
  for (const InputFile& input : inputs) WriteFile(dir / input.name, input.contents);
  for (auto _ : state) {
    std::ostringstream out, err;
    benchmark::DoNotOptimize(run(dir.path(), out, err));
  }
}

}  // namespace sysid::testing

#endif  // SYSID_KIT_TESTING_PROGRAM_BENCHMARK_H_
