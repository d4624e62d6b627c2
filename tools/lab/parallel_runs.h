// File: parallel_runs.h
//
// The runs of an experiment spread over the cores, and the progress line.
//
// A run is one simulated record with its own noise seed (first seed + run
// index) and everything estimated on it; runs are independent, so they go
// to OpenMP threads in any order and each writes only its own result slot:
// the results do not depend on the number of threads.

#ifndef SYSID_TOOLS_LAB_PARALLEL_RUNS_H_
#define SYSID_TOOLS_LAB_PARALLEL_RUNS_H_

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <iosfwd>
#include <mutex>
#include <string>
#include <vector>

namespace sysid {
class CommandLine;
}

namespace sysid::lab {

// The number of threads of "--threads": 0 means all cores. A LabError when
// the machine cannot start that many at once.
int ThreadCount(const CommandLine& line);

// A progress line on a terminal: "label: done/total runs", redrawn at most
// ten times a second, and only once the work has taken more than a second.
class Progress {
 public:
  Progress(std::ostream* terminal, std::string label, int total);
  ~Progress();
  void Tick();  // one run done; safe from any thread

 private:
  void Draw(int done);
  std::ostream* terminal_;
  std::string label_;
  int total_;
  std::atomic<int> done_{0};
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_draw_;
  std::mutex mutex_;
  bool drawn_ = false;
};

// All runs of an experiment, run_all(&progress), with a progress line
// "label: done/total runs" on `terminal` (when not null).
template <typename RunAll>
auto RunWithProgress(std::ostream* terminal, const char* label, int runs, RunAll run_all) {
  Progress progress(terminal, label, runs);
  return run_all(&progress);
}

// Calls run(r) for r = 0 .. runs - 1 on `threads` threads (OpenMP, dynamic
// schedule) and ticks `progress` (which may be null) after each.
void ParallelRuns(int runs, int threads, Progress* progress, const std::function<void(int)>& run);

// The runs in blocks of kStreamBlock, so that memory does not grow with the
// number of runs: run(r) gives run r's Result, the block's runs spread over
// `threads` threads; then fold(r, result) takes them in run order on the
// calling thread, before the next block starts. What fold sums is summed in
// run order, whatever the number of threads.
inline constexpr int kStreamBlock = 4096;

template <typename Result, typename Run, typename Fold>
void StreamRuns(int runs, int threads, Progress* progress, Run run, Fold fold) {
  std::vector<Result> block;
  for (int first = 0; first < runs; first += kStreamBlock) {
    const int count = std::min(kStreamBlock, runs - first);
    block.assign(static_cast<std::size_t>(count), Result{});
    ParallelRuns(count, threads, progress, [&](int i) { block[i] = run(first + i); });
    for (int i = 0; i < count; ++i) fold(first + i, block[i]);
  }
}

}  // namespace sysid::lab

#endif  // SYSID_TOOLS_LAB_PARALLEL_RUNS_H_
