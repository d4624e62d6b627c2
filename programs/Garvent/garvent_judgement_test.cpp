#include "garvent_judgement.h"

#include <gtest/gtest.h>

#include "judgement_testing.h"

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

}  // namespace
}  // namespace sysid::garvent
