#include "korvane_judgement.h"

#include <gtest/gtest.h>

#include <string>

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

// A method that selects the plant's order fits close to the truth; one that
// does not says why. On the dialog's defaults all three find order 5; on 200
// samples the AIC recursion stops at order 3 and the F-test goes on to 8.
TEST(KorvaneJudgement, FitCloseOrGiveTheLesson) {
  struct Case {
    int length, method, order;
    const char* lesson;  // a phrase of the lesson, or "" for none
  };
  const Case cases[] = {
      {600, kOrderRecursionAicIndex, 5, ""},
      {600, kFTestIndex, 5, ""},
      {600, kPureAicIndex, 5, ""},
      {200, kOrderRecursionAicIndex, 3, "the AIC recursion stops"},
      {200, kFTestIndex, 8, "the F-test takes the highest order"},
      {200, kPureAicIndex, 5, ""},
  };
  for (const Case& c : cases) {
    KorvaneFields fields;
    fields.length = c.length;
    const ModelJudgement j = Judge(fields, c.method);
    SCOPED_TRACE(j.model + " N=" + std::to_string(c.length));
    ASSERT_EQ(j.estimate.a.size(), static_cast<std::size_t>(c.order));
    if (c.order == 5) {
      EXPECT_TRUE(j.lesson.empty());
      testing::ExpectJudgedWell(j, 1.5, 0.5, 9);
    } else {
      EXPECT_NE(j.lesson.find(c.lesson), std::string::npos);
      EXPECT_NE(j.lesson.find("(5, 5)"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace sysid::korvane
