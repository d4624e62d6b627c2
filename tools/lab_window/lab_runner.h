// File: lab_runner.h
//
// The computations of sysid-lab-window in the background, one at a time on
// a thread of their own (each spreading its runs over every core), so that
// the window never waits for one. A new request stops the computation under
// way (its runs not yet started are skipped) and starts once that one has
// ended; of several requests made meanwhile only the last starts. Only the
// outcome of the last request is handed to the window, on the window's
// thread.

#ifndef SYSID_TOOLS_LAB_WINDOW_LAB_RUNNER_H_
#define SYSID_TOOLS_LAB_WINDOW_LAB_RUNNER_H_

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "lab_computation.h"

namespace sysid::lab_window {

// How a computation ended: its outcome, or the one line saying why not.
struct Ending {
  std::shared_ptr<const LabOutcome> outcome;
  std::string message;
};

class LabRunner {
 public:
  // `ended` is called on the thread that made the runner, for the last
  // request only.
  explicit LabRunner(std::function<void(const Ending&)> ended);
  ~LabRunner();  // stops the computation under way and waits for it

  void Request(std::vector<std::string> arguments);

  [[nodiscard]] bool busy() const { return running_ != nullptr; }
  // The share of the computation under way that is done, 0 to 1.
  [[nodiscard]] double done() const;
  // Computations stopped by a later request before they ended.
  [[nodiscard]] int stopped() const { return stopped_; }

 private:
  struct Job;
  void Start();
  void Finish(const Ending& ending, bool stopped);

  std::function<void(const Ending&)> ended_;
  QObject context_;  // where the worker hands its ending to this thread
  std::shared_ptr<Job> running_;
  std::optional<std::vector<std::string>> pending_;
  std::thread worker_;
  int stopped_ = 0;
};

}  // namespace sysid::lab_window

#endif  // SYSID_TOOLS_LAB_WINDOW_LAB_RUNNER_H_
