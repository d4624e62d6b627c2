#include "elvaris_judgement.h"

#include <gtest/gtest.h>

#include <vector>

#include "judgement_testing.h"
#include "seeded_noise.h"

namespace sysid::elvaris {
namespace {

// The plant is judged by its simulated output; the prediction errors carry
// the coloured noise, which the lesson names.
TEST(ElvarisJudgement, SimulatedOutputCloseToTheTruthResidualsColoured) {
  const ModelJudgement j = Judge(DemonstrationRecords());
  EXPECT_NEAR(j.fit_simulated, j.true_fit_simulated, 1.0);
  EXPECT_LT(j.ljung_box.p_value, 0.01);
  EXPECT_FALSE(j.lesson.empty());
  for (const ParameterJudgement& p : j.parameters) {
    EXPECT_GT(p.standard_error, 0.0);
    EXPECT_LT(p.standard_error, 0.05);
  }
  EXPECT_GE(j.WithinTwoSigmaCount(), 3);
}

// The instrumental-variable covariance against the spread of the final
// estimates over seeded noise records. The formula is that of instruments
// from the final estimate; the recursion's early instruments come from poor
// estimates, which spreads a1 and a2 by some 20 to 30 percent more.
TEST(ElvarisJudgement, StandardErrorsMatchTheSpreadOverSeeds) {
  const int runs = 400;
  ProgramRecords records = DemonstrationRecords();
  std::vector<std::vector<double>> estimates(4);
  std::vector<double> se(4, 0.0);
  for (int run = 1; run <= runs; ++run) {
    records.noise = SeededWhiteNoise(run, 607, 0.0, 0.01);
    const ModelJudgement j = Judge(records);
    for (int i = 0; i < 4; ++i) {
      estimates[i].push_back(j.parameters[i].estimate);
      se[i] += j.parameters[i].standard_error / runs;
    }
  }
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const double ratio = testing::StandardDeviation(estimates[i]) / se[i];
    EXPECT_GT(ratio, 0.85);
    EXPECT_LT(ratio, 1.4);
  }
}

}  // namespace
}  // namespace sysid::elvaris
