/*
 * Runs the benchmark helper inside a unit test, once with a program that fails and once with one
 * that succeeds. Each case registers a benchmark under its own name, runs just that one through a
 * reporter that stores the results, then checks the stored run and the number of calls.
 */
#include "testing/program_benchmark.h"

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include "testing/temp_dir.h"

namespace sysid::testing {
namespace {

// Keeps the runs that Google Benchmark reports.
class RecordingReporter : public benchmark::BenchmarkReporter {
 public:
  // Returning true lets the library go on to run the benchmarks; false would stop it here.
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    runs_.insert(runs_.end(), runs.begin(), runs.end());
  }
  const std::vector<Run>& runs() const { return runs_; }

 private:
  std::vector<Run> runs_;
};

TEST(BenchmarkProgramRun, ANonZeroExitStatusEndsTheBenchmarkAsAnErrorWithWhatTheRunSaid) {
  const struct {
    const char* name;
    int status;
    const std::string error;  // empty: timed as a run of the program
    int calls;
  } cases[] = {
      {"program_run_that_fails", 3, "exit status 3: in.txt holds 1 2 3", 1},
      {"program_run_that_succeeds", 0, "", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int calls = 0;
    const int status = c.status;
    // The counter is captured by reference and lives for one pass of the loop, while the
    // registration outlasts it. The anchored name filter below keeps a later pass from running an
    // earlier case again.
    benchmark::RegisterBenchmark(c.name, [&calls, status](benchmark::State& state) {
      BenchmarkProgramRun(
          state,
          [&calls, status](const std::filesystem::path& dir, std::ostream&, std::ostream& err) {
            ++calls;
            err << "in.txt holds " << ReadFile(dir / "in.txt") << "\n";
            return status;
          },
          {{"in.txt", "1 2 3"}});
    })->Iterations(5);
    RecordingReporter reporter;
    // Named "<name>/iterations:5".
    EXPECT_EQ(benchmark::RunSpecifiedBenchmarks(&reporter, std::string("^") + c.name + "/"), 1u);
    ASSERT_EQ(reporter.runs().size(), 1u);
    const auto& run = reporter.runs()[0];
    EXPECT_EQ(run.error_occurred, !c.error.empty());
    EXPECT_EQ(run.error_message, c.error);
    // A failure leaves the timing loop at once, so one call is expected there against all five for
    // the success.
    EXPECT_EQ(calls, c.calls);
  }
}

}  // namespace
}  // namespace sysid::testing
