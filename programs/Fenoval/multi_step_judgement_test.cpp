#include "multi_step_judgement.h"

#include <gtest/gtest.h>

#include <string>

#include "judgement_testing.h"

namespace sysid::fenoval {
namespace {

TEST(MultiStepJudgement, FenovalCloseToThePlant) {
  const ModelJudgement j = Judge(kFenoval, DemonstrationRecords(kFenoval));
  ASSERT_EQ(j.parameters.size(), 7u);
  // The equation-error form (A D, B D): orders 5 and 4.
  EXPECT_EQ(j.truth.a.size(), 5u);
  EXPECT_EQ(j.truth.b.size(), 4u);
  // Stage 2's bias through the coloured noise leaves three plant parameters
  // outside two standard errors, and the lesson says so; the noise filter
  // of stage 3, fitted to the noise itself, is within.
  testing::ExpectJudgedWell(j, 2.0, 0.2, 4);
  EXPECT_NE(j.lesson.find("biased"), std::string::npos);
  EXPECT_TRUE(j.parameters[5].within_two_sigma);
  EXPECT_TRUE(j.parameters[6].within_two_sigma);
}

// The judged estimates are the program's own: those of fenoval.txt.
TEST(FenovalJudgement, EstimatesAreThoseOfTheResultFile) {
  const ProgramRecords records = DemonstrationRecords(kFenoval);
  const testing::ProgramRun run = testing::RunProgramOn(
      records, kMultiStepInputFile, kFenoval.noise_file, RunFenoval, "fenoval.txt", 7,
      [](const std::filesystem::path& dir) { return RecordsIn(kFenoval, dir); });
  testing::ExpectTheProgramsOwn(run, records, Judge(kFenoval, run.read_back));
}

}  // namespace
}  // namespace sysid::fenoval
