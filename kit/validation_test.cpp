#include "validation.h"

#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "equation_error.h"
#include "seeded_noise.h"

namespace sysid {
namespace {

// A second-order plant with coloured noise, as the suite's plants are.
const EquationErrorPlant kPlant{{-1.5, 0.7}, {1.0, 0.5}, {-1.0, 0.2}};

TEST(Validation, TheTrueModelsPredictionErrorsAreTheNoiseItself) {
  const std::vector<double> u = SeededWhiteNoise(1, 500, 0.0, 1.0);
  const std::vector<double> e = SeededWhiteNoise(2, 500, 0.0, 0.1);
  const std::vector<double> y = SimulateEquationError(kPlant, u, e);
  const std::vector<double> eps = PredictionErrors(kPlant, u, y);
  ASSERT_EQ(eps.size(), e.size());
  for (std::size_t k = 0; k < e.size(); ++k) EXPECT_NEAR(eps[k], e[k], 1e-9) << "k = " << k;
  // The prediction is the output less the noise, so it fits better than the
  // simulation, which does not see the measured past.
  const double predicted = FitPercent(y, OneStepPrediction(kPlant, u, y));
  const double simulated = FitPercent(y, SimulatedOutput(kPlant, u, 500));
  EXPECT_GT(predicted, simulated);
  EXPECT_LT(predicted, 100.0);
}

TEST(Validation, FitIsAHundredForAPerfectModelZeroForTheMeanAndUndefinedForAConstant) {
  const std::vector<double> u = SeededWhiteNoise(3, 200, 0.0, 1.0);
  const std::vector<double> y = SimulatedOutput(kPlant, u, 200);
  EXPECT_EQ(FitPercent(y, SimulatedOutput(kPlant, u, 200)), 100.0);
  const std::vector<double> ramp{1, 2, 3, 4, 5};
  EXPECT_DOUBLE_EQ(FitPercent(ramp, std::vector<double>(5, 3.0)), 0.0);
  // |y - yhat| = |y - mean| sqrt(2): worse than the mean.
  EXPECT_DOUBLE_EQ(FitPercent(ramp, {5, 4, 3, 2, 1}), 100.0 * (1.0 - 2.0));
  EXPECT_TRUE(std::isnan(FitPercent(std::vector<double>(4, 2.0), std::vector<double>(4, 2.0))));
  EXPECT_TRUE(std::isnan(FitPercent(ramp, {1, 2, 3})));
}

TEST(Validation, StepAndFrequencyResponsesOfAFirstOrderModel) {
  // y(k) = 0.5 y(k-1) + u(k-1): the step response 0, 1, 1.5, 1.75 ... tends
  // to the gain B(1) / A(1) = 2, the frequency response at omega = 0.
  const EquationErrorPlant model{{-0.5}, {1.0}, {}};
  const std::vector<double> step = StepResponse(model, 40);
  EXPECT_EQ(step[0], 0.0);
  EXPECT_EQ(step[1], 1.0);
  EXPECT_EQ(step[2], 1.5);
  EXPECT_EQ(step[3], 1.75);
  EXPECT_NEAR(step[39], 2.0, 1e-9);
  EXPECT_NEAR(std::abs(FrequencyResponse(model, 0.0)), 2.0, 1e-15);
  // At Nyquist z = -1: -1 / (1 + 0.5).
  const std::complex<double> nyquist = FrequencyResponse(model, std::numbers::pi);
  EXPECT_NEAR(nyquist.real(), -1.0 / 1.5, 1e-15);
  EXPECT_NEAR(nyquist.imag(), 0.0, 1e-15);
}

}  // namespace
}  // namespace sysid
