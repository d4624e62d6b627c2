/*
 * Fits a linear model through the normal equations and derives the covariance and standard errors
 * of its estimates. The fit and its uncertainty each invert phi' phi afresh through one helper,
 * and both read an empty result as a singular matrix. No state is kept between calls: the caller
 * forms the residuals from the fit and passes them in.
 */
#include "uncertainty.h"

#include <cmath>
#include <limits>

#include "matrix.h"

namespace sysid {
namespace {

// (phi' phi)^-1, or empty when it is singular.
std::vector<double> InverseInformation(const std::vector<double>& phi, int rows, int p) {
  std::vector<double> information = MatrixProduct(Transpose(phi, rows, p), phi, p, rows, p);
  // The inversion overwrites the product in place, so the same vector is returned as the inverse.
  if (matinv(information.data(), p, SingularityTest::kNegligiblePivot) == 0) return {};
  return information;
}

}  // namespace

std::vector<double> LeastSquaresFit(const std::vector<double>& phi, int rows, int p,
                                    const std::vector<double>& y) {
  const std::vector<double> inverse = InverseInformation(phi, rows, p);
  if (inverse.empty()) return {};
  const std::vector<double> moment = MatrixProduct(Transpose(phi, rows, p), y, p, rows, 1);
  return MatrixProduct(inverse, moment, p, p, 1);
}

EstimateUncertainty ScaledCovariance(const std::vector<double>& inverse_information, int p,
                                     double noise_variance) {
  EstimateUncertainty u;
  u.noise_variance = noise_variance;
  u.covariance = inverse_information;
  for (double& value : u.covariance) value *= noise_variance;
  for (int i = 0; i < p; ++i) {
    const double variance = u.covariance[static_cast<std::size_t>(i) * p + i];
    // A negative or NaN variance fails the test, so its error becomes NaN.
    u.standard_errors.push_back(variance >= 0.0 ? std::sqrt(variance)
                                                : std::numeric_limits<double>::quiet_NaN());
  }
  return u;
}

EstimateUncertainty LeastSquaresUncertainty(const std::vector<double>& phi, int rows, int p,
                                            const std::vector<double>& residuals) {
  double sum = 0.0;
  for (double r : residuals) sum += r * r;
  // With no spare rows the variance is NaN, and scaling carries it into the covariance and errors
  // while singular stays false.
  const double noise_variance =
      rows > p ? sum / (rows - p) : std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> inverse = InverseInformation(phi, rows, p);
  // The covariance stays empty here, but standard_errors still has p entries to index.
  if (inverse.empty()) {
    EstimateUncertainty u;
    u.noise_variance = noise_variance;
    u.singular = true;
    u.standard_errors.assign(p, std::numeric_limits<double>::quiet_NaN());
    return u;
  }
  return ScaledCovariance(inverse, p, noise_variance);
}

bool WithinTwoStandardErrors(double estimate, double truth, double standard_error) {
  return std::abs(estimate - truth) <= 2.0 * standard_error;
}

}  // namespace sysid
