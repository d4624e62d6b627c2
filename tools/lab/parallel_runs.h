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
#include <exception>
#include <functional>
#include <iosfwd>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sysid {
class CommandLine;
}

namespace sysid::lab {

// The number of threads of "--threads": 0 means all cores. A LabError when
// the machine cannot start that many at once.
int ThreadCount(const CommandLine& line);

// What another thread sees of the runs under way, and how it stops them:
// `done` counts the runs finished, and once `stop` is set the runs not yet
// started are skipped and ParallelRuns throws RunsStopped.
struct RunWatch {
  std::atomic<long long> done{0};
  std::atomic<bool> stop{false};
};
struct RunsStopped {};

// A progress line on a terminal: "label: done/total runs", redrawn at most
// ten times a second, and only once the work has taken more than a second.
// Given a RunWatch, each run done is counted there too, and its stop asked
// between runs.
class Progress {
 public:
  Progress(std::ostream* terminal, std::string label, int total);
  Progress(RunWatch& watch, int total) : Progress(nullptr, "", total) { watch_ = &watch; }
  ~Progress();
  void Tick();  // one run done; safe from any thread
  [[nodiscard]] bool Stopped() const { return watch_ != nullptr && watch_->stop.load(); }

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
  RunWatch* watch_ = nullptr;
};

// All runs of an experiment, run_all(&progress), with a progress line
// "label: done/total runs" on `terminal` (when not null).
template <typename RunAll>
auto RunWithProgress(std::ostream* terminal, const char* label, int runs, RunAll run_all) {
  Progress progress(terminal, label, runs);
  return run_all(&progress);
}

// Calls run(r) for r = 0 .. runs - 1 on `threads` threads (OpenMP, dynamic
// schedule) and ticks `progress` (which may be null) after each; RunsStopped
// when its watch stopped the runs before all of them were done.
void ParallelRuns(int runs, int threads, Progress* progress, const std::function<void(int)>& run);

// The runs in blocks of kStreamBlock, so that memory does not grow with the
// number of runs: run(r) gives run r's Result, the block's runs spread over
// `threads` threads; fold(r, result) takes them in run order on a thread of
// its own while the next block runs (two blocks in memory at most). What
// fold sums is summed in run order, whatever the number of threads.
inline constexpr int kStreamBlock = 4096;

template <typename Result, typename Run, typename Fold>
void StreamRuns(int runs, int threads, Progress* progress, Run run, Fold fold) {
  std::vector<Result> block, folding;
  std::thread folder;
  std::exception_ptr fold_failure;
  const auto wait_for_fold = [&] {
    if (folder.joinable()) folder.join();
    if (fold_failure) std::rethrow_exception(fold_failure);
  };
  try {
    for (int first = 0; first < runs; first += kStreamBlock) {
      const int count = std::min(kStreamBlock, runs - first);
      block.assign(static_cast<std::size_t>(count), Result{});
      ParallelRuns(count, threads, progress, [&](int i) { block[i] = run(first + i); });
      wait_for_fold();
      folding.swap(block);
      folder = std::thread([&folding, &fold, &fold_failure, first] {
        try {
          for (std::size_t i = 0; i < folding.size(); ++i) fold(first + static_cast<int>(i), folding[i]);
        } catch (...) {
          fold_failure = std::current_exception();
        }
      });
    }
  } catch (...) {
    if (folder.joinable()) folder.join();
    throw;
  }
  wait_for_fold();
}

}  // namespace sysid::lab

#endif  // SYSID_TOOLS_LAB_PARALLEL_RUNS_H_
