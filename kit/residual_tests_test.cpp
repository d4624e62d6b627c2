/*
 * Checks the residual tests from two sides: seeded noise shows how often they raise an alarm on
 * white errors and that they find coloured or input-driven ones, while a ten-value record and
 * chi-square table points pin the arithmetic. The seeds are fixed, so the statistical bounds give
 * the same result on each run.
 */
#include "residual_tests.h"

#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "seeded_noise.h"

namespace sysid {
namespace {

TEST(ResidualTests, WhiteErrorsLeaveAboutOnePercentOfTheLagsOutsideTheBand) {
  int outside = 0, tested = 0, cross_outside = 0, cross_tested = 0, rejected = 0;
  constexpr int kSeeds = 400;
  for (int seed = 1; seed <= kSeeds; ++seed) {
    const std::vector<double> e = SeededWhiteNoise(seed, 1000, 0.0, 1.0);
    // The offset keeps the input's seeds (100001 to 100400) apart from those of the errors (1 to
    // 400). The mean of 0.5 would distort the correlation if it were not removed.
    const std::vector<double> u = SeededWhiteNoise(seed + 100000, 1000, 0.5, 1.0);
    const CorrelationTest auto_test = AutocorrelationTest(e);
    ASSERT_EQ(auto_test.values.size(), 26u);
    EXPECT_EQ(auto_test.values[0], 1.0);
    outside += auto_test.outside;
    tested += auto_test.tested;
    const CorrelationTest cross = CrossCorrelationTest(e, u);
    ASSERT_EQ(cross.first_lag, -25);
    ASSERT_EQ(cross.values.size(), 51u);
    cross_outside += cross.outside;
    cross_tested += cross.tested;
    if (LjungBox(e).p_value < 0.01) ++rejected;
  }
  // 25 of the 26 autocorrelation lags count, as lag 0 is skipped; the cross-correlation counts all
  // 51.
  EXPECT_EQ(tested, kSeeds * 25);
  EXPECT_EQ(cross_tested, kSeeds * 51);
  // P(|Z| > 2.58) = 0.0099; over 10,000 lags its standard deviation is 0.1 percent.
  EXPECT_NEAR(100.0 * outside / tested, 0.99, 0.4);
  EXPECT_NEAR(100.0 * cross_outside / cross_tested, 0.99, 0.4);
  // The portmanteau test at its 1 percent level: about 4 of 400.
  EXPECT_LE(rejected, 12);
}

TEST(ResidualTests, ColouredErrorsAndErrorsThatFollowTheInputAreFound) {
  // One value more than the record, so that w[k] exists as the previous noise value at k = 0.
  const std::vector<double> w = SeededWhiteNoise(7, 1001, 0.0, 1.0);
  const std::vector<double> u = SeededWhiteNoise(8, 1000, 0.0, 1.0);
  std::vector<double> coloured(1000), follows_input(1000);
  for (int k = 0; k < 1000; ++k) {
    coloured[k] = w[k + 1] + 0.8 * w[k];  // moving average: r(1) = 0.49
    // An input effect two samples later that the model missed.
    follows_input[k] = w[k + 1] + (k >= 2 ? 0.5 * u[k - 2] : 0.0);
  }
  const CorrelationTest auto_test = AutocorrelationTest(coloured);
  EXPECT_NEAR(auto_test.values[1], 0.8 / 1.64, 0.06);
  EXPECT_GE(auto_test.outside, 1);
  EXPECT_LT(LjungBox(coloured).p_value, 1e-10);
  const CorrelationTest cross = CrossCorrelationTest(follows_input, u);
  // Index 25 is lag 0, so 25 + 2 is lag 2, where about 0.5 / sqrt(1.25) = 0.45 is expected against
  // a band of 0.082. The mirrored lag -2 must stay inside, which fixes the sign convention.
  EXPECT_GT(std::abs(cross.values[25 + 2]), cross.band);
  EXPECT_LT(std::abs(cross.values[25 - 2]), cross.band);
}

TEST(ResidualTests, LjungBoxOfASmallRecordAsComputedByHand) {
  // Mean 0.2; r(1) = -0.60833, r(2) = -0.07381, r(3) = 0.45476 of the
  // centred values; Q = 10 * 12 * (r1^2 / 9 + r2^2 / 8 + r3^2 / 7).
  const std::vector<double> e{1, -2, 3, -1, 0, 2, -3, 1, 2, -1};
  const PortmanteauTest test = LjungBox(e, 3);
  EXPECT_NEAR(test.statistic, 8.5612636324371, 1e-12);
  EXPECT_EQ(test.degrees_of_freedom, 3);
  // With 3 degrees of freedom P(X > x) = erfc(sqrt(x/2)) + sqrt(2x/pi) exp(-x/2).
  const double x = test.statistic;
  EXPECT_NEAR(test.p_value,
              std::erfc(std::sqrt(x / 2)) + std::sqrt(2 * x / std::numbers::pi) * std::exp(-x / 2),
              1e-14);
  // One fitted parameter takes one degree of freedom: 3 - 1 = 2.
  EXPECT_EQ(LjungBox(e, 3, 1).degrees_of_freedom, 2);
}

TEST(ResidualTests, ChiSquareUpperTailAtTheTablesPoints) {
  struct Case {
    double x;
    int dof;
    double p;
  };
  // The last case, x = 0, takes the early return of 1.
  for (const Case& c : {Case{3.841459, 1, 0.05}, Case{6.634897, 1, 0.01}, Case{18.307038, 10, 0.05},
                        Case{37.566235, 20, 0.01}, Case{0.0, 5, 1.0}}) {
    EXPECT_NEAR(ChiSquareUpperTail(c.x, c.dof), c.p, 1e-7) << c.x << ", " << c.dof;
  }
}

}  // namespace
}  // namespace sysid
