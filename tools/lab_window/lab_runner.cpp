/*
 * Runs one computation at a time on a worker thread and brings its ending back through the Qt
 * event loop. A request during a run stops that run and waits in pending_, where a newer one
 * replaces it; Finish then starts the latest. The bookkeeping needs no lock because the worker
 * touches just its job, so Request belongs on the thread of context_.
 */
#include "lab_runner.h"

#include <omp.h>

#include <new>
#include <stdexcept>

#include "experiment.h"

namespace sysid::lab_window {

// Shared by both threads; the arguments and steps are fixed before the worker starts.
struct LabRunner::Job {
  std::vector<std::string> arguments;
  long long steps = 1;
  lab::RunWatch watch;
};

LabRunner::LabRunner(std::function<void(const Ending&)> ended) : ended_(std::move(ended)) {}

LabRunner::~LabRunner() {
  if (running_ != nullptr) running_->watch.stop = true;
  // Destroying a joinable std::thread would end the program.
  if (worker_.joinable()) worker_.join();
}

void LabRunner::Request(std::vector<std::string> arguments) {
  pending_ = std::move(arguments);
  if (running_ != nullptr) {
    running_->watch.stop = true;
    return;
  }
  Start();
}

double LabRunner::done() const {
  if (running_ == nullptr) return 1.0;
  // With 50 of 200 steps done this gives 0.25.
  return std::min(1.0, static_cast<double>(running_->watch.done.load()) / running_->steps);
}

void LabRunner::Start() {
  // The previous worker has already queued its Finish, so this wait is short.
  if (worker_.joinable()) worker_.join();
  auto job = std::make_shared<Job>();
  job->arguments = std::move(*pending_);
  pending_.reset();
  job->steps = std::max(1LL, ComputationSteps(job->arguments));
  running_ = job;
  worker_ = std::thread([this, job] {
    Ending ending;
    bool stopped = false;
    try {
      ending.outcome = std::make_shared<const LabOutcome>(
          ComputeLab(job->arguments, omp_get_max_threads(), job->watch));
    } catch (const lab::RunsStopped&) {
      stopped = true;
    } catch (const lab::LabError& e) {
      ending.message = e.message;
    } catch (const std::bad_alloc&) {
      ending.message = "out of memory: ask for fewer runs or shorter records";
    } catch (const std::length_error&) {
      // The special cases must precede std::exception, their base.
      ending.message = "out of memory: ask for fewer runs or shorter records";
    } catch (const std::exception& e) {
      ending.message = e.what();
    }
    if (!ending.outcome && ending.message.empty() && !stopped) ending.message = "the computation failed";
    if (!ending.message.empty()) ending.message = "sysid-lab " + job->arguments.front() + ": " + ending.message;
    QMetaObject::invokeMethod(&context_, [this, ending, stopped] { Finish(ending, stopped); },
                              Qt::QueuedConnection);
  });
}

void LabRunner::Finish(const Ending& ending, bool stopped) {
  // A newer request makes even a completed result obsolete, so it is dropped.
  const bool superseded = pending_.has_value();
  if (stopped || superseded) ++stopped_;
  // Cleared before the callback, so that a Request made from there starts at once.
  running_.reset();
  if (superseded) {
    Start();
    return;
  }
  if (!stopped) ended_(ending);
}

}  // namespace sysid::lab_window
