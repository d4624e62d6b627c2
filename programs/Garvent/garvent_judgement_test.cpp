#include "garvent_judgement.h"

#include <gtest/gtest.h>

#include <vector>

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
  const int runs = 300;
  ProgramRecords records = DemonstrationRecords();
  std::vector<std::vector<double>> estimates(6);
  std::vector<double> se(6, 0.0);
  for (int run = 1; run <= runs; ++run) {
    records.noise = SeededWhiteNoise(run, 600, 0.0, 0.01);
    const ModelJudgement j = Judge(records);
    for (int i = 0; i < 6; ++i) {
      estimates[i].push_back(j.parameters[i].estimate);
      se[i] += j.parameters[i].standard_error / runs;
    }
  }
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const double ratio = testing::StandardDeviation(estimates[i]) / se[i];
    EXPECT_GT(ratio, 0.9);
    EXPECT_LT(ratio, 2.2);
  }
}

}  // namespace
}  // namespace sysid::garvent
