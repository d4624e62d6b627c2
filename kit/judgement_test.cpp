#include "judgement.h"

#include <gtest/gtest.h>

#include <cmath>

#include "seeded_noise.h"
#include "signal_generators.h"

namespace sysid {
namespace {

TEST(JudgementPieces, PolynomialProductsAndLagRegressors) {
  // (1 + 0.5 q^-1)(1 + 0.2 q^-1) = 1 + 0.7 q^-1 + 0.1 q^-2.
  const std::vector<double> ad = MonicTimesMonic({0.5}, {0.2});
  ASSERT_EQ(ad.size(), 2u);
  EXPECT_DOUBLE_EQ(ad[0], 0.7);
  EXPECT_DOUBLE_EQ(ad[1], 0.1);
  // (1 + 0.5 q^-1)(q^-1 + 2 q^-2) = q^-1 + 2.5 q^-2 + q^-3.
  const std::vector<double> bd = MonicTimesDelayed({0.5}, {1.0, 2.0});
  ASSERT_EQ(bd.size(), 3u);
  EXPECT_DOUBLE_EQ(bd[0], 1.0);
  EXPECT_DOUBLE_EQ(bd[1], 2.5);
  EXPECT_DOUBLE_EQ(bd[2], 1.0);

  // Interleaved by lag, negated where asked, 0 before time 0.
  const std::vector<double> y = {1, 2, 3, 4}, u = {10, 20, 30, 40};
  const std::vector<double> phi = LagRegressors({{&y, true}, {&u, false}}, 1, 3, 2);
  const std::vector<double> expected = {-1, 10, 0, 0, -2, 20, -1, 10, -3, 30, -2, 20};
  EXPECT_EQ(phi, expected);
}

// The true model judged as its own estimate: the fits are the true model's,
// the errors white and independent of the input, the responses the same;
// a model with a wrong gain fits worse on both counts.
TEST(JudgeModel, TheTrueModelPassesAndAWrongOneDoesNot) {
  const EquationErrorPlant plant = {{-1.5, 0.7}, {1.0, 0.5}, {-1.0, 0.2}};
  ModelToJudge model;
  model.model = "test";
  model.truth = model.estimate = plant;
  model.parameter_names = {"a1", "a2"};
  model.true_values = model.estimates = {-1.5, 0.7};
  model.uncertainty = ScaledCovariance({0.01, 0.0, 0.0, 0.01}, 2, 1.0);
  model.validation_input = MSequenceInput(10, 1000);
  model.noise_variance = 0.1;
  model.noise_parameters = 2;
  model.lesson = "lesson";

  const ModelJudgement right = JudgeModel(model);
  EXPECT_EQ(right.fit_simulated, right.true_fit_simulated);
  EXPECT_EQ(right.fit_predicted, right.true_fit_predicted);
  EXPECT_GT(right.fit_predicted, right.fit_simulated);
  EXPECT_GT(right.ljung_box.p_value, 0.01);
  EXPECT_EQ(right.ljung_box.degrees_of_freedom, kResidualLags - 2);
  EXPECT_LE(right.autocorrelation.outside, 2);
  EXPECT_LE(right.cross_correlation.outside, 2);
  EXPECT_EQ(right.step_estimated, right.step_true);
  ASSERT_EQ(right.frequency_true.size(), static_cast<std::size_t>(kFrequencyPoints));
  EXPECT_DOUBLE_EQ(right.frequency_true.back().omega, std::acos(-1.0));
  // B/A at omega = 0 is the static gain 1.5 / 0.2.
  EXPECT_NEAR(right.frequency_true.front().magnitude, 7.5, 1e-12);
  EXPECT_EQ(right.WithinTwoSigmaCount(), 2);
  EXPECT_EQ(right.lesson, "lesson");
  // The same seed makes the same record; the record's noise is the seeded draw.
  EXPECT_EQ(JudgeModel(model).validation_output, right.validation_output);
  EXPECT_EQ(right.validation_output,
            SimulateEquationError(plant, model.validation_input,
                                  SeededWhiteNoise(kValidationSeed, 1000, 0.0, 0.1)));

  model.estimate.b = {1.2, 0.6};
  model.estimates = {-1.5, 0.45};  // a2 two and a half standard errors off
  const ModelJudgement wrong = JudgeModel(model);
  EXPECT_LT(wrong.fit_simulated, right.fit_simulated - 5.0);
  EXPECT_LT(wrong.fit_predicted, right.fit_predicted);
  EXPECT_GT(wrong.cross_correlation.outside, 5);
  EXPECT_EQ(wrong.WithinTwoSigmaCount(), 1);
}

TEST(JudgementPieces, SignalsAsTheProgramsReadThem) {
  // Twelve decimals, as "%3.12f" writes them.
  const std::vector<double> written = WhiteNoiseAsWritten(5, 0.0, 0.1);
  const std::vector<double> exact = WhiteNoiseValues(5, 0.0, 0.1);
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(written[i], exact[i], 5e-13);
    EXPECT_NEAR(written[i] * 1e12, std::round(written[i] * 1e12), 1e-3);
  }
  // From a start position, continued with the period.
  const std::vector<int> period = MSequenceValues(4);
  const std::vector<double> u = MSequenceInput(4, 20, 3);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(u[i], period[(3 + i) % 15]);
}

}  // namespace
}  // namespace sysid
