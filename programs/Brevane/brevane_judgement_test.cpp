#include "brevane_judgement.h"

#include <gtest/gtest.h>

#include "judgement_testing.h"

namespace sysid::brevane {
namespace {

TEST(BrevaneJudgement, LastWindowAgainstThePlantAfterTheChange) {
  const ModelJudgement j = Judge(DemonstrationRecords());
  EXPECT_EQ(j.parameters[0].truth, 0.6);
  EXPECT_EQ(j.parameters[1].truth, 0.3);
  testing::ExpectJudgedWell(j, 1.0, 0.05, 2);
}

}  // namespace
}  // namespace sysid::brevane
