#include "corvath_judgement.h"

#include <gtest/gtest.h>

#include <vector>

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
  const int runs = 500;
  ProgramRecords records = DemonstrationRecords();
  std::vector<std::vector<double>> estimates(10);
  std::vector<double> se(10, 0.0);
  for (int run = 1; run <= runs; ++run) {
    records.noise = SeededWhiteNoise(run, kCorvathSamples, 0.0, 0.1);
    const ModelJudgement j = Judge(records);
    for (int i = 0; i < 10; ++i) {
      estimates[i].push_back(j.parameters[i].estimate);
      se[i] += j.parameters[i].standard_error / runs;
    }
  }
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(testing::StandardDeviation(estimates[i]) / se[i], 1.0, 0.1);
  }
}

}  // namespace
}  // namespace sysid::corvath
