#include "multi_step_judgement.h"

#include <gtest/gtest.h>

#include <string>

namespace sysid::fenoval {
namespace {

// The sixth parameter, b3, which the plant lacks, is what Hollane teaches:
// the lesson says so, and b3's truth is 0.
TEST(HollaneJudgement, TheExtraParameterIsTheLesson) {
  const ModelJudgement j = Judge(kHollane, DemonstrationRecords(kHollane));
  ASSERT_EQ(j.parameters.size(), 8u);
  EXPECT_EQ(j.parameters[5].name, "b3");
  EXPECT_EQ(j.parameters[5].truth, 0.0);
  EXPECT_NE(j.lesson.find("b3"), std::string::npos);
}

}  // namespace
}  // namespace sysid::fenoval
