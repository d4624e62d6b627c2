#include "dumarel_judgement.h"

#include <gtest/gtest.h>

#include <vector>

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
  const int runs = 400;
  ProgramRecords records = DemonstrationRecords();
  std::vector<double> a, b;
  double se_a = 0.0, se_b = 0.0;
  for (int run = 1; run <= runs; ++run) {
    records.noise = SeededWhiteNoise(run, 1000, 0.0, 0.1);
    const ModelJudgement j = Judge(records);
    a.push_back(j.parameters[0].estimate);
    b.push_back(j.parameters[1].estimate);
    se_a += j.parameters[0].standard_error / runs;
    se_b += j.parameters[1].standard_error / runs;
  }
  EXPECT_NEAR(testing::StandardDeviation(a) / se_a, 1.0, 0.12);
  EXPECT_NEAR(testing::StandardDeviation(b) / se_b, 1.0, 0.12);
}

}  // namespace
}  // namespace sysid::dumarel
