#include "parallel_runs.h"

#include <omp.h>

#include <ostream>

#include "command_line.h"

namespace sysid::lab {

int ThreadCount(const CommandLine& line) {
  const int threads = line.WholeNumber("threads");
  return threads == 0 ? omp_get_max_threads() : threads;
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
#pragma omp parallel for num_threads(threads) schedule(dynamic, 8)
  for (int r = 0; r < runs; ++r) {
    run(r);
    if (progress != nullptr) progress->Tick();
  }
}

}  // namespace sysid::lab
