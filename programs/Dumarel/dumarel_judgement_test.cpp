#include "dumarel_judgement.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "dumarel.h"
#include "judgement_testing.h"
#include "seeded_noise.h"

namespace sysid::dumarel {
namespace {

TEST(DumarelJudgement, FinalEstimateAgainstThePlantAfterTheSwitch) {
  const ModelJudgement j = Judge(DemonstrationRecords());
  EXPECT_EQ(j.parameters[0].truth, kTrueParametersAfterSwitch.a);
  EXPECT_EQ(j.parameters[1].truth, kTrueParametersAfterSwitch.b);
  testing::ExpectJudgedWell(j, 1.0, 0.1, 2);
}

// sigma^2 P S P against the spread of the final estimates over seeded noise
// records; sigma^2 P alone would be about sqrt(2) too large.
TEST(DumarelJudgement, StandardErrorsMatchTheSpreadOverSeeds) {
  ProgramRecords records = DemonstrationRecords();
  for (double ratio : testing::SpreadOverStandardError(400, [&](std::uint64_t seed) {
         records.noise = SeededWhiteNoise(seed, 1000, 0.0, 0.1);
         return Judge(records);
       })) {
    EXPECT_NEAR(ratio, 1.0, 0.12);
  }
}

// The judged estimates are the program's own: those of 递推结果.txt, from
// the records that RecordsIn reads back.
TEST(DumarelJudgement, EstimatesAreThoseOfTheResultFile) {
  const ProgramRecords records = DemonstrationRecords();
  const testing::ProgramRun run = testing::RunProgramOn(
      records, "m.txt", "whitenoise.txt", RunDumarel, "递推结果.txt", 2, RecordsIn);
  testing::ExpectTheProgramsOwn(run, records, Judge(run.read_back));
}

}  // namespace
}  // namespace sysid::dumarel
