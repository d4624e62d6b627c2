/*
 * Compares the standard errors computed from single records with the actual scatter of the
 * estimates over many simulated ones, then checks a singular regressor matrix and a given inverse
 * on small cases. The simulation test fits each record, forms the residuals from that fit and
 * passes them on, gathering running sums that are judged after the last seed.
 */
#include "uncertainty.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "equation_error.h"
#include "seeded_noise.h"

namespace sysid {
namespace {

// The regressor rows (-y(k-1), -y(k-2), u(k-1), u(k-2)) for k = 2 .. N-1.
std::vector<double> Regressors(const std::vector<double>& y, const std::vector<double>& u) {
  std::vector<double> phi;
  // k = 2 is the first sample with two predecessors, so N samples give N - 2 rows and row r
  // belongs to y(r + 2).
  for (std::size_t k = 2; k < y.size(); ++k) {
    phi.insert(phi.end(), {-y[k - 1], -y[k - 2], u[k - 1], u[k - 2]});
  }
  return phi;
}

TEST(Uncertainty, LeastSquaresStandardErrorsAreTheSpreadOfTheEstimatesOverSeeds) {
  const std::vector<double> truth{-1.5, 0.7, 1.0, 0.5};
  const EquationErrorPlant plant{{truth[0], truth[1]}, {truth[2], truth[3]}, {}};
  constexpr int kSeeds = 1000, kN = 400, kRows = kN - 2;
  std::vector<double> sum(4), sum_squares(4), mean_se(4);
  int within = 0;
  for (int seed = 1; seed <= kSeeds; ++seed) {
    // Input takes even seeds and noise odd ones, so no two sequences share a seed: run 1 uses 2
    // and 3, run 2 uses 4 and 5.
    const std::vector<double> u = SeededWhiteNoise(2 * seed, kN, 0.0, 1.0);
    const std::vector<double> y = SimulateEquationError(plant, u, SeededWhiteNoise(2 * seed + 1, kN, 0.0, 0.25));
    const std::vector<double> phi = Regressors(y, u);
    const std::vector<double> target(y.begin() + 2, y.end());
    const std::vector<double> theta = LeastSquaresFit(phi, kRows, 4, target);
    ASSERT_EQ(theta.size(), 4u);
    std::vector<double> residuals(kRows);
    for (int r = 0; r < kRows; ++r) {
      residuals[r] = target[r];
      for (int j = 0; j < 4; ++j) residuals[r] -= phi[r * 4 + j] * theta[j];
    }
    const EstimateUncertainty u4 = LeastSquaresUncertainty(phi, kRows, 4, residuals);
    ASSERT_FALSE(u4.singular);
    EXPECT_NEAR(u4.noise_variance, 0.25, 0.1);
    for (int j = 0; j < 4; ++j) {
      sum[j] += theta[j];
      sum_squares[j] += theta[j] * theta[j];
      mean_se[j] += u4.standard_errors[j] / kSeeds;
      if (WithinTwoStandardErrors(theta[j], truth[j], u4.standard_errors[j])) ++within;
    }
  }
  for (int j = 0; j < 4; ++j) {
    const double mean = sum[j] / kSeeds;
    // The mean of the squares less the squared mean is the variance of the estimates over the
    // seeds.
    const double spread = std::sqrt(sum_squares[j] / kSeeds - mean * mean);
    EXPECT_NEAR(mean_se[j] / spread, 1.0, 0.06) << "parameter " << j;
  }
  // Two standard errors hold the truth in about 95 percent of the estimates.
  EXPECT_NEAR(100.0 * within / (4 * kSeeds), 95.0, 2.0);
}

TEST(Uncertainty, ASingularInformationMatrixGivesNoStandardErrors) {
  // All-zero regressors make phi' phi the zero matrix, which has no inverse.
  const std::vector<double> phi(10 * 2, 0.0);
  const EstimateUncertainty u = LeastSquaresUncertainty(phi, 10, 2, std::vector<double>(10, 1.0));
  EXPECT_TRUE(u.singular);
  ASSERT_EQ(u.standard_errors.size(), 2u);
  EXPECT_TRUE(std::isnan(u.standard_errors[0]));
  EXPECT_TRUE(LeastSquaresFit(phi, 10, 2, std::vector<double>(10, 1.0)).empty());
}

TEST(Uncertainty, ARecursiveEstimatorsPScaledByTheNoiseVariance) {
  // The diagonal scales to 1.0 and 2.25, whose roots 1.0 and 1.5 are exact in binary, so equality
  // can be tested.
  const EstimateUncertainty u = ScaledCovariance({4.0, 1.0, 1.0, 9.0}, 2, 0.25);
  EXPECT_EQ(u.standard_errors, (std::vector<double>{1.0, 1.5}));
  EXPECT_TRUE(WithinTwoStandardErrors(1.9, 0.0, 1.0));
  EXPECT_FALSE(WithinTwoStandardErrors(-2.1, 0.0, 1.0));
}

}  // namespace
}  // namespace sysid
