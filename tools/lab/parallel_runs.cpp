#include "parallel_runs.h"

#include <omp.h>

#include <exception>
#include <ostream>
#include <system_error>
#include <thread>
#include <vector>

#include "command_line.h"
#include "experiment.h"

namespace sysid::lab {

int ThreadCount(const CommandLine& line) {
  const int asked = line.WholeNumber("threads");
  const int threads = asked == 0 ? omp_get_max_threads() : asked;
  // OpenMP aborts when it cannot start its threads: start as many here
  // first, all at once, and refuse the request if the machine cannot.
  std::vector<std::thread> started;
  started.reserve(static_cast<std::size_t>(threads));
  bool refused = false;
  try {
    for (int t = 1; t < threads; ++t) started.emplace_back([] {});
  } catch (const std::system_error&) {
    refused = true;
  }
  for (std::thread& thread : started) thread.join();
  if (refused) {
    throw LabError{"cannot start " + std::to_string(threads) +
                   " threads on this machine; ask for fewer with --threads"};
  }
  return threads;
}

Progress::Progress(std::ostream* terminal, std::string label, int total)
    : terminal_(terminal),
      label_(std::move(label)),
      total_(total),
      start_(std::chrono::steady_clock::now()),
      last_draw_(start_) {}

Progress::~Progress() {
  if (drawn_) {
    Draw(done_.load());
    *terminal_ << '\n' << std::flush;
  }
}

void Progress::Tick() {
  const int done = ++done_;
  if (watch_ != nullptr) ++watch_->done;
  if (terminal_ == nullptr) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - start_ < std::chrono::seconds(1)) return;
  std::unique_lock lock(mutex_, std::try_to_lock);
  if (!lock.owns_lock() || now - last_draw_ < std::chrono::milliseconds(100)) return;
  last_draw_ = now;
  drawn_ = true;
  Draw(done);
}

void Progress::Draw(int done) {
  *terminal_ << '\r' << label_ << ": " << done << '/' << total_ << " runs" << std::flush;
}

void ParallelRuns(int runs, int threads, Progress* progress, const std::function<void(int)>& run) {
  // An exception cannot leave an OpenMP loop: the first one is kept, the
  // remaining runs are skipped, and it is thrown again after the loop.
  std::exception_ptr failure;
  std::atomic<bool> failed{false};
  std::mutex failure_mutex;
  std::atomic<bool> skipped{false};
#pragma omp parallel for num_threads(threads) schedule(dynamic, 8)
  for (int r = 0; r < runs; ++r) {
    if (failed.load()) continue;
    if (progress != nullptr && progress->Stopped()) {
      skipped = true;
      continue;
    }
    try {
      run(r);
    } catch (...) {
      std::lock_guard lock(failure_mutex);
      if (!failure) failure = std::current_exception();
      failed = true;
    }
    if (progress != nullptr) progress->Tick();
  }
  if (failure) std::rethrow_exception(failure);
  if (skipped) throw RunsStopped{};
}

}  // namespace sysid::lab
