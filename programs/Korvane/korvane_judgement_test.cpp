#include "korvane_judgement.h"

#include <gtest/gtest.h>

#include "judgement_testing.h"
#include "testing/temp_dir.h"
#include "text.h"

namespace sysid::korvane {
namespace {

// The judged estimates are the run's own: those of the dialog's estimate pane.
TEST(KorvaneJudgement, EstimatesAreTheRunsOwn) {
  testing::TempDir dir;
  for (int method : {kOrderRecursionAicIndex, kFTestIndex, kPureAicIndex}) {
    SCOPED_TRACE(method);
    KorvaneFields fields;
    fields.method = method;
    struct Quiet : MessageSink {
      void Show(std::string_view) override {}
    } quiet;
    const KorvaneRunOutcome outcome = KorvaneRun(dir.path(), fields, quiet);
    ASSERT_TRUE(outcome.result && outcome.result->completed);
    const ModelJudgement j = Judge(fields, method);
    std::string pane = "辨识参数：";
    const int na = static_cast<int>(j.estimate.a.size());
    for (int i = 1; i <= na; ++i) pane += StrFormat("\na%d=%.6f", i, j.estimate.a[i - 1]);
    EXPECT_EQ(outcome.result->estimate_pane.substr(0, pane.size()), pane);
  }
}

// On the dialog's defaults: a method that selects the plant's order fits
// close to the truth; one that does not says why.
TEST(KorvaneJudgement, DefaultsFitCloseOrGiveTheLesson) {
  for (int method : {kOrderRecursionAicIndex, kFTestIndex, kPureAicIndex}) {
    const ModelJudgement j = Judge(KorvaneFields{}, method);
    SCOPED_TRACE(j.model);
    if (j.estimate.a.size() == 5 && j.estimate.b.size() == 5) {
      EXPECT_TRUE(j.lesson.empty());
      testing::ExpectJudgedWell(j, 1.0, 0.2, 9);
    } else {
      EXPECT_NE(j.lesson.find("(5, 5)"), std::string::npos);
      EXPECT_LT(j.fit_simulated, j.true_fit_simulated);
    }
  }
}

}  // namespace
}  // namespace sysid::korvane
