/*
 * Presses both signal buttons and runs the estimation in a temporary folder, then checks what
 * Judge draws from the same fields and result. RunDefaults takes the fields by reference because
 * PressMSequence updates them, so Judge has to be given that same object, and only after the run.
 */
#include "lumisk_judgement.h"

#include <gtest/gtest.h>

#include "judgement_testing.h"
#include "testing/temp_dir.h"

namespace sysid::lumisk {
namespace {

struct Quiet : MessageSink {
  void Show(std::string_view) override {}
};

// The dialog's three buttons on its defaults, in a fresh folder.
EstimationResult RunDefaults(const testing::TempDir& dir, LumiskFields& fields) {
  Quiet quiet;
  EXPECT_TRUE(PressWhiteNoise(dir.path(), fields, quiet));
  EXPECT_TRUE(PressMSequence(dir.path(), fields, quiet));
  return RunEstimation(dir.path(), fields, quiet);
}

TEST(LumiskJudgement, ModelOneFitsCloseToTheTruth) {
  testing::TempDir dir;
  LumiskFields fields;
  const EstimationResult run = RunDefaults(dir, fields);
  ASSERT_EQ(run.outcome, RunOutcome::kPresented);
  const ModelJudgement j = Judge(fields, run);
  EXPECT_TRUE(j.lesson.empty());
  ASSERT_EQ(j.parameters.size(), run.carma.best_theta.size());
  for (std::size_t i = 0; i < j.parameters.size(); ++i) {
    EXPECT_EQ(j.parameters[i].estimate, run.carma.best_theta[i]);
  }
  testing::ExpectJudgedWell(j, 1.0, 0.2, 5);
}

// Model two is of order 5, and AIC stops at order 2: the lesson says so.
TEST(LumiskJudgement, ModelTwoChoosingOrderTwoIsTheLesson) {
  testing::TempDir dir;
  LumiskFields fields;
  fields.model_one = false;
  const EstimationResult run = RunDefaults(dir, fields);
  ASSERT_EQ(run.outcome, RunOutcome::kPresented);
  const ModelJudgement j = Judge(fields, run);
  EXPECT_EQ(run.carma.best_order, 2);
  EXPECT_NE(j.lesson.find("order 2 where the plant has order 5"), std::string::npos);
  // Order 2 times the three coefficients a, b and c of a lag gives 6; the plant's lags 3 to 5 add
  // no entry.
  EXPECT_EQ(j.parameters.size(), 6u);
}

}  // namespace
}  // namespace sysid::lumisk
