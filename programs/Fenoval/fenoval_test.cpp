/*
 * Tests the three-stage estimation of multi_step.cpp, mainly in the configuration kFenoval:
 * impulse response, plant parameters, then noise filter. The tests write input files into a
 * temporary folder, run the method there and examine the status, the console text and the two
 * result files. They cover accuracy, the range of samples used, a singular first stage, the
 * console encoding and the failures that must leave earlier results in place. One test also runs
 * the configuration kHollane.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "multi_step.h"
#include "multi_step_testing.h"
#include "signal_generators.h"
#include "testing/temp_dir.h"
#include "text.h"

namespace sysid::fenoval {
namespace {

using ::sysid::testing::ExpectCompleteRun;
using ::sysid::testing::ExpectFirstNoiseRegressor;
using ::sysid::testing::MSequenceInput;
using ::sysid::testing::MultiStepRun;
using ::sysid::testing::NoiseWithStrongStart;
using ::sysid::testing::NumberSkeleton;
using ::sysid::testing::PrintedNumbers;
using ::sysid::testing::RunMultiStepIn;
using ::sysid::testing::ScopedEnv;
using ::sysid::testing::SignalText;
using ::sysid::testing::SplitLines;
using ::sysid::testing::TempDir;
using ::sysid::testing::WhiteNoiseMaking;
using ::sysid::testing::WriteFile;
using ::sysid::testing::WriteMultiStepInputs;

using FenovalTest = ::sysid::testing::MultiStepFolderTest<kFenoval>;

constexpr int kLength = 651;
// In the order of the stage-2 regressor, three output lags and then two input lags. Output lags
// enter it negated, so 0.9 here stands for -0.9 y(k-1) in the simulation.
const std::vector<double> kPlant = {0.9, 0.15, 0.02, 0.7, -1.5};

TEST_F(FenovalTest, LowNoiseRunEstimatesImpulseResponsePlantAndNoiseFilter) {
  WriteInputs(MSequenceInput(), WhiteNoiseValues(kLength, 0, 0.001));
  const MultiStepRun run = Run();
  ExpectCompleteRun(kFenoval, run, kPlant);

  // g(0) weighs the input after the output and g(1) the current one: both
  // are zero for this plant; g(2) is b1.
  ASSERT_EQ(run.noise.size(), 2u);
  const std::vector<double> g = PrintedNumbers(run.impulse);
  ASSERT_EQ(g.size(), 51u);
  EXPECT_NEAR(g[0], 0.0, 0.01);
  EXPECT_NEAR(g[1], 0.0, 0.01);
  // Equation 0 has the target y(49), and g(2) weighs u(48), the input one step back, whose
  // coefficient in the plant is 0.7.
  EXPECT_NEAR(g[2], 0.7, 0.01);
  for (std::size_t i = 0; i < kPlant.size(); ++i) EXPECT_NEAR(run.plant[i], kPlant[i], 0.01) << i;
  // The noise obeys e(k) = -e(k-1) - 0.41 e(k-2) + w(k), so the filter estimates tend to 1 and
  // 0.41.
  EXPECT_NEAR(run.noise[0], 1.0, 0.05);
  EXPECT_NEAR(run.noise[1], 0.41, 0.05);
}

TEST_F(FenovalTest, FirstNoiseRegressorCarriesTheOutputWithPositiveSign) {
  // Later stage-3 regressors hold negated noise values, while the first holds y(0) unnegated. A
  // strong start gives that single step enough weight for its sign to show.
  const std::vector<double> e = NoiseWithStrongStart(kLength);
  WriteInputs(MSequenceInput(), WhiteNoiseMaking(e));
  const double y0 = e[0];  // y(0) = e(0)
  ExpectFirstNoiseRegressor(kFenoval, dir_.path(), e, y0, -y0);
}

// Stage 2 ends at the target y(recursive_steps) and stage 3 at e(recursive_steps), so one spike
// position tests both limits.
TEST(MultiStepRangeTest, RecursiveStagesEndAtTheirLastTarget) {
  ScopedEnv utf8("SYSID_ENCODING", "UTF-8");
  for (const MultiStepConfig* config : {&kFenoval, &kHollane}) {
    SCOPED_TRACE(config->result_file);
    const std::vector<double> w = WhiteNoiseValues(config->record_length, 0, 0.1);
    // A disturbance at the last target moves both estimates; one just after
    // it is beyond stages 2 and 3.
    const auto result_with_spike_at = [&](int k) {
      TempDir dir;
      std::vector<double> spiked = w;
      // The noise and plant recursions run forward in time, so a spike at k leaves earlier samples
      // unchanged; k = -1 means no spike.
      if (k >= 0) spiked[k] += 100.0;
      WriteMultiStepInputs(*config, dir.path(), MSequenceInput(), spiked);
      const MultiStepRun run = RunMultiStepIn(*config, dir.path());
      // EXPECT, because ASSERT needs a function returning void and this lambda returns the lines.
      EXPECT_EQ(run.status, 0) << run.err;
      // The result file holds stages 2 and 3. The impulse response goes to another file, so its
      // own sample range does not disturb the comparison.
      return SplitLines(run.result);
    };
    const std::vector<std::string> plain = result_with_spike_at(-1);
    const std::vector<std::string> at_last = result_with_spike_at(config->recursive_steps);
    ASSERT_EQ(plain.size(), 2u);
    ASSERT_EQ(at_last.size(), 2u);
    EXPECT_NE(at_last[0], plain[0]);
    EXPECT_NE(at_last[1], plain[1]);
    EXPECT_EQ(result_with_spike_at(config->recursive_steps + 1), plain);
  }
}

TEST_F(FenovalTest, SingularNormalMatrixIsReportedAndStagesTwoAndThreeGoOn) {
  // Without input every stage-1 regressor is 0.
  WriteInputs(std::vector<double>(kLength, 0.0), WhiteNoiseValues(kLength, 0, 0.1));
  const MultiStepRun run = Run();
  ASSERT_EQ(run.status, 0) << run.err;
  // The report of the singular matrix goes into the same buffer as the estimates and is written
  // there first, so it must head the console text.
  const std::string message = "err**not inv\n";
  ASSERT_THAT(run.console, ::testing::StartsWith(message));
  // Five plant parameters and their squared error, then two filter parameters and theirs.
  EXPECT_EQ(NumberSkeleton(run.console.substr(message.size())),
            "#\n#\n#\n#\n#\n误差平方和:#\n#\n#\n误差平方和为：#\n");
  std::string zeros;
  // The response is a product with Phi^T, which is 0 here, so each of its 51 terms prints as zero.
  for (int j = 0; j < 51; ++j) zeros += "0.000000\n";
  EXPECT_EQ(run.impulse, zeros);
  // Stage 3 works on the noise alone.
  ASSERT_EQ(run.noise.size(), 2u);
  // The coloured noise does not depend on the input, so this stage stays as accurate as in a
  // normal run.
  EXPECT_NEAR(run.noise[0], 1.0, 0.05);
  EXPECT_NEAR(run.noise[1], 0.41, 0.05);
}

TEST_F(FenovalTest, ChineseMessagesAreGbkByDefault) {
  WriteInputs(MSequenceInput(), WhiteNoiseValues(kLength, 0, 0.1));
  // The null value leaves the variable unset for this run, so the default encoding applies.
  ScopedEnv gbk("SYSID_ENCODING", nullptr);
  const MultiStepRun run = Run();
  ASSERT_EQ(run.status, 0) << run.err;
  // The expected text is encoded as well, since the console holds GBK bytes. The two labels differ
  // in wording and in their colon, ASCII here and full-width in the next, so each is checked.
  EXPECT_THAT(run.console, ::testing::HasSubstr(EncodeText("\n误差平方和:", Encoding::kGbk)));
  EXPECT_THAT(run.console, ::testing::HasSubstr(EncodeText("\n误差平方和为：", Encoding::kGbk)));
}

TEST_F(FenovalTest, BadInputLeavesTheLastResultsUntouched) {
  struct Case {
    const char* file;
    std::string contents;  // "" removes the file
    const char* message;
  } cases[] = {
      {"M.txt", "", "M.txt: cannot open the file\n"},
      {"wnoise1.txt", "", "wnoise1.txt: cannot open the file\n"},
      {"wnoise1.txt", SignalText(std::vector<double>(650, 0.0)),
       "wnoise1.txt: holds 650 numbers, 651 are needed\n"},
      {"M.txt", "1 -1\n1 -1,\n", "M.txt: line 2: \"-1,\" is not a number\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Restores both inputs, because the previous case removed or spoiled one of them in the same
    // folder.
    WriteInputs(MSequenceInput(), WhiteNoiseValues(kLength, 0, 0.1));
    // Both markers must survive: the inputs are checked before any output is written.
    WriteFile(dir_ / "h1.txt", "last impulse response\n");
    WriteFile(dir_ / "fenoval.txt", "last result\n");
    ::sysid::testing::WriteOrRemove(dir_ / c.file, c.contents);
    const MultiStepRun run = Run();
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.message);
    // Console text is held back until both files are written, so a failed run prints none of it.
    EXPECT_EQ(run.console, "");
    EXPECT_EQ(run.impulse, "last impulse response\n");
    EXPECT_EQ(run.result, "last result\n");
  }
}

TEST_F(FenovalTest, ImpulseResponseFileThatCannotBeCreated) {
  WriteInputs(MSequenceInput(), WhiteNoiseValues(kLength, 0, 0.1));
  WriteFile(dir_ / "fenoval.txt", "last result\n");
  // The directory blocks the first of the two output files. The run stops there, before
  // "fenoval.txt" is replaced and before the console text is released.
  std::filesystem::create_directory(dir_ / "h1.txt");
  const MultiStepRun run = Run();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "h1.txt: cannot create the file\n");
  EXPECT_EQ(run.console, "");
  EXPECT_EQ(run.result, "last result\n");
}

}  // namespace
}  // namespace sysid::fenoval
