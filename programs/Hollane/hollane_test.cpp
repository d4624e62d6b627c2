/*
 * Tests the multi-step method in its Hollane configuration, where the model has one input
 * parameter more than the plant. Two tests run it on generated signals and look at the estimates
 * and at the first noise regressor. The last one also covers the Fenoval configuration and checks
 * which short input file is reported.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "multi_step.h"
#include "multi_step_testing.h"
#include "signal_generators.h"
#include "testing/temp_dir.h"

namespace sysid::fenoval {
namespace {

using ::sysid::testing::ExpectCompleteRun;
using ::sysid::testing::ExpectFirstNoiseRegressor;
using ::sysid::testing::MSequenceInput;
using ::sysid::testing::MultiStepRun;
using ::sysid::testing::NoiseWithStrongStart;
using ::sysid::testing::PrintedNumbers;
using ::sysid::testing::RunMultiStepIn;
using ::sysid::testing::ScopedEnv;
using ::sysid::testing::SignalText;
using ::sysid::testing::TempDir;
using ::sysid::testing::WhiteNoiseMaking;
using ::sysid::testing::WriteFile;

using HollaneTest = ::sysid::testing::MultiStepFolderTest<kHollane>;

constexpr int kLength = 851;
// The plant has no b3: its estimate is judged against 0.
const std::vector<double> kPlant = {0.9, 0.15, 0.02, 0.7, -1.5, 0.0};

TEST_F(HollaneTest, SixEstimatesArePrintedWrittenAndAllCountInTheErrorSum) {
  WriteInputs(MSequenceInput(), WhiteNoiseValues(kLength, 0, 0.001));
  const MultiStepRun run = Run();
  ExpectCompleteRun(kHollane, run, kPlant);
  // With six parameters the estimate of b3 is far from 0 on these data, so
  // the error sum shows whether it is counted.
  ASSERT_EQ(run.plant.size(), 6u);
  // A value this far from the true 0 makes an error sum that left b3 out visibly different from
  // one that counts it.
  EXPECT_GT(std::abs(run.plant[5]), 0.1);
  EXPECT_NEAR(PrintedNumbers(run.impulse)[2], 0.7, 0.01);
}

TEST_F(HollaneTest, FirstNoiseRegressorAddsTheLastInputTerm) {
  const std::vector<double> u = MSequenceInput();
  const std::vector<double> e = NoiseWithStrongStart(kLength);
  WriteInputs(u, WhiteNoiseMaking(e));
  const MultiStepRun run = Run();
  ASSERT_EQ(run.plant.size(), 6u) << run.err;
  const double y0 = e[0];  // y(0) = e(0)
  // The term uses the b3 estimated in this run. With its true value 0 the term would vanish, and
  // the test could not tell whether the program adds it.
  ExpectFirstNoiseRegressor(kHollane, dir_.path(), e, y0 + run.plant[5] * u[0], y0);
}

TEST(MultiStepReadingTest, FirstFileToFailInTheReadingOrderIsNamed) {
  ScopedEnv utf8("SYSID_ENCODING", "UTF-8");
  struct Case {
    // Held by reference, so it must name a configuration that outlives the table, as kFenoval and
    // kHollane do.
    const MultiStepConfig& config;
    std::size_t input_count, noise_count;
    const char* message;
  } cases[] = {
      // Fenoval reads all of M.txt before its noise file.
      {kFenoval, 500, 300, "M.txt: holds 500 numbers, 651 are needed\n"},
      // Hollane reads the two alternately: the shorter one runs out first.
      {kHollane, 500, 300, "wnoise2.txt: holds 300 numbers, 851 are needed\n"},
      {kHollane, 300, 500, "M.txt: holds 300 numbers, 851 are needed\n"},
      {kHollane, 300, 300, "M.txt: holds 300 numbers, 851 are needed\n"},
  };
  // In the alternating cases, 500 inputs against 300 noise values fail at the 301st noise value.
  // With 300 of each, M.txt is named because its value is read first in each pair.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TempDir dir;
    WriteFile(dir / kMultiStepInputFile, SignalText(std::vector<double>(c.input_count, 1.0)));
    WriteFile(dir / c.config.noise_file, SignalText(std::vector<double>(c.noise_count, 0.0)));
    // Old results are planted so that the checks below can show a failed read leaves both files as
    // they were.
    WriteFile(dir / c.config.impulse_file, "last impulse response\n");
    WriteFile(dir / c.config.result_file, "last result\n");
    const MultiStepRun run = RunMultiStepIn(c.config, dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(run.console, "");
    EXPECT_EQ(run.impulse, "last impulse response\n");
    EXPECT_EQ(run.result, "last result\n");
  }
}

}  // namespace
}  // namespace sysid::fenoval
