#include "multi_step_judgement.h"

#include <gtest/gtest.h>

#include <string>

#include "judgement_testing.h"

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

// The judged estimates are the program's own: those of hollane.txt.
TEST(HollaneJudgement, EstimatesAreThoseOfTheResultFile) {
  const ProgramRecords records = DemonstrationRecords(kHollane);
  const testing::ProgramRun run = testing::RunProgramOn(
      records, kMultiStepInputFile, kHollane.noise_file, RunHollane, "hollane.txt", 8,
      [](const std::filesystem::path& dir) { return RecordsIn(kHollane, dir); });
  testing::ExpectTheProgramsOwn(run, records, Judge(kHollane, run.read_back));
}

}  // namespace
}  // namespace sysid::fenoval
