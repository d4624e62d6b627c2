#include "elvaris_judgement.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "elvaris.h"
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
  ProgramRecords records = DemonstrationRecords();
  for (double ratio : testing::SpreadOverStandardError(400, [&](std::uint64_t seed) {
         records.noise = SeededWhiteNoise(seed, 607, 0.0, 0.01);
         return Judge(records);
       })) {
    EXPECT_GT(ratio, 0.85);
    EXPECT_LT(ratio, 1.4);
  }
}

// The judged estimates are the program's own: those of result.txt, from
// the records that RecordsIn reads back.
TEST(ElvarisJudgement, EstimatesAreThoseOfTheResultFile) {
  const ProgramRecords records = DemonstrationRecords();
  const testing::ProgramRun run = testing::RunProgramOn(
      records, "m.txt", "wnoise.txt", RunElvaris, "result.txt", 4, RecordsIn);
  testing::ExpectTheProgramsOwn(run, records, Judge(run.read_back));
}

}  // namespace
}  // namespace sysid::elvaris
