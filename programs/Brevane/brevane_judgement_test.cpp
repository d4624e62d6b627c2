#include "brevane_judgement.h"

#include <gtest/gtest.h>

#include "brevane.h"
#include "judgement_testing.h"

namespace sysid::brevane {
namespace {

TEST(BrevaneJudgement, LastWindowAgainstThePlantAfterTheChange) {
  const ModelJudgement j = Judge(DemonstrationRecords());
  EXPECT_EQ(j.parameters[0].truth, 0.6);
  EXPECT_EQ(j.parameters[1].truth, 0.3);
  testing::ExpectJudgedWell(j, 1.0, 0.05, 2);
}

// The judged estimates are the program's own: those of mdata.txt, from
// the records that RecordsIn reads back.
TEST(BrevaneJudgement, EstimatesAreThoseOfTheResultFile) {
  const ProgramRecords records = DemonstrationRecords();
  const testing::ProgramRun run = testing::RunProgramOn(
      records, "M序列.txt", "Gauss2.txt", RunBrevane, "mdata.txt", 2, RecordsIn);
  testing::ExpectTheProgramsOwn(run, records, Judge(run.read_back));
}

}  // namespace
}  // namespace sysid::brevane
