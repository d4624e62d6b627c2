// File: program_benchmark.h
//
// One whole console-program run per benchmark iteration, in-process, in a
// fresh directory that holds the program's inputs. For benchmark sources only.

#ifndef SYSID_KIT_TESTING_PROGRAM_BENCHMARK_H_
#define SYSID_KIT_TESTING_PROGRAM_BENCHMARK_H_

#include <filesystem>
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

// Times `run`, a program's method: int(const path& dir, std::ostream& out,
// std::ostream& err), once per iteration in `dir`, which holds its inputs. A
// run with a non-zero exit status ends the benchmark as an error that gives
// the status and what the run wrote on `err`: a failing run is not timed as
// if it were the program.
template <typename Run>
void BenchmarkProgramRunInDir(benchmark::State& state, Run run, const std::filesystem::path& dir) {
  for (auto _ : state) {
    std::ostringstream out, err;
    const int status = run(dir, out, err);
    if (status != 0) {
      std::string message = "exit status " + std::to_string(status) + ": " + err.str();
      if (message.back() == '\n') message.pop_back();
      state.SkipWithError(message.c_str());
      break;
    }
  }
}

// The same in a fresh directory that holds `inputs`, with SYSID_ENCODING=UTF-8.
template <typename Run>
void BenchmarkProgramRun(benchmark::State& state, Run run, std::initializer_list<InputFile> inputs) {
  ScopedEnv encoding("SYSID_ENCODING", "UTF-8");
  TempDir dir;
  for (const InputFile& input : inputs) WriteFile(dir / input.name, input.contents);
  BenchmarkProgramRunInDir(state, run, dir.path());
}

}  // namespace sysid::testing

#endif  // SYSID_KIT_TESTING_PROGRAM_BENCHMARK_H_
