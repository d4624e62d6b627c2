#include "corvath_judgement.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "corvath.h"
#include "judgement_testing.h"
#include "seeded_noise.h"

namespace sysid::corvath {
namespace {

TEST(CorvathJudgement, FifthOrderModelCloseToThePlant) {
  const ModelJudgement j = Judge(DemonstrationRecords());
  ASSERT_EQ(j.parameters.size(), 10u);
  testing::ExpectJudgedWell(j, 1.0, 0.2, 9);
  EXPECT_GT(j.ljung_box.p_value, 0.001);
}

// Least squares on white noise: sigma^2 (H'H)^-1 against the spread over
// seeded noise records, within a few percent.
TEST(CorvathJudgement, StandardErrorsMatchTheSpreadOverSeeds) {
  ProgramRecords records = DemonstrationRecords();
  for (double ratio : testing::SpreadOverStandardError(500, [&](std::uint64_t seed) {
         records.noise = SeededWhiteNoise(seed, kCorvathSamples, 0.0, 0.1);
         return Judge(records);
       })) {
    EXPECT_NEAR(ratio, 1.0, 0.1);
  }
}

// The judged estimates are the program's own: those of shuchu.txt, from
// the records that RecordsIn reads back.
TEST(CorvathJudgement, EstimatesAreThoseOfTheResultFile) {
  const ProgramRecords records = DemonstrationRecords();
  const testing::ProgramRun run = testing::RunProgramOn(
      records, "mxulie1.txt", "baizaosheng1.txt", RunCorvath, "shuchu.txt", 10, RecordsIn);
  testing::ExpectTheProgramsOwn(run, records, Judge(run.read_back));
}

}  // namespace
}  // namespace sysid::corvath
