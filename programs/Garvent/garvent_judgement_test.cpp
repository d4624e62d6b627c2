#include "garvent_judgement.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "garvent.h"
#include "judgement_testing.h"
#include "seeded_noise.h"

namespace sysid::garvent {
namespace {

TEST(GarventJudgement, PlantAndNoiseModelCloseToTheTruth) {
  const ModelJudgement j = Judge(DemonstrationRecords());
  ASSERT_EQ(j.parameters.size(), 6u);
  EXPECT_EQ(j.estimate.c.size(), 2u);
  EXPECT_EQ(j.ljung_box.degrees_of_freedom, 23);
  // The recursion stops at the first step within 0.01 of the truth, not at
  // convergence: a1 and b2 lie a few of their small standard errors off.
  testing::ExpectJudgedWell(j, 1.0, 0.1, 4);
}

// sigma^2 P against the spread of the last estimates over seeded noise
// records, at a noise variance (0.01) at which the stop rule never fires, so
// that every run ends at step 499. Extended least squares carries its own
// residuals in the regressor as if they were the noise, so its P is only a
// guide: it understates the spread of b2 and c2 by up to a factor of two.
TEST(GarventJudgement, StandardErrorsAGuideToTheSpreadOverSeeds) {
  ProgramRecords records = DemonstrationRecords();
  for (double ratio : testing::SpreadOverStandardError(300, [&](std::uint64_t seed) {
         records.noise = SeededWhiteNoise(seed, 600, 0.0, 0.01);
         return Judge(records);
       })) {
    EXPECT_GT(ratio, 0.9);
    EXPECT_LT(ratio, 2.2);
  }
}

// The judged estimates are the program's own: those of Data3.txt, from
// the records that RecordsIn reads back.
TEST(GarventJudgement, EstimatesAreThoseOfTheResultFile) {
  const ProgramRecords records = DemonstrationRecords();
  const testing::ProgramRun run = testing::RunProgramOn(
      records, "data1.txt", "data2.txt", RunGarvent, "Data3.txt", 6, RecordsIn);
  testing::ExpectTheProgramsOwn(run, records, Judge(run.read_back));
}

}  // namespace
}  // namespace sysid::garvent
