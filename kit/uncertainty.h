// File: uncertainty.h
//
// How far an estimate may lie from the truth: the covariance of the
// estimates, their standard errors, and whether the truth lies within two of
// them.
//
// For least squares, theta = (Phi' Phi)^-1 Phi' y with the N-by-p regressor
// matrix Phi, the covariance is sigma^2 (Phi' Phi)^-1, sigma^2 estimated by
// the residuals' sum of squares over N - p. A recursive estimator's P(k)
// stands for (Phi' Phi)^-1 of the samples it has seen, so sigma^2 P(k) is its
// covariance.

#ifndef SYSID_KIT_UNCERTAINTY_H_
#define SYSID_KIT_UNCERTAINTY_H_

#include <vector>

namespace sysid {

struct EstimateUncertainty {
  std::vector<double> covariance;       // p-by-p, row-major
  std::vector<double> standard_errors;  // the square roots of its diagonal
  double noise_variance = 0.0;          // sigma^2
  bool singular = false;                // Phi' Phi could not be inverted: no standard errors
};

// The least-squares estimate of y (rows values) on the rows-by-p matrix phi.
// Empty when phi' phi is singular.
[[nodiscard]] std::vector<double> LeastSquaresFit(const std::vector<double>& phi, int rows, int p,
                                                  const std::vector<double>& y);

// sigma^2 (phi' phi)^-1, sigma^2 = sum residuals^2 / (rows - p).
[[nodiscard]] EstimateUncertainty LeastSquaresUncertainty(const std::vector<double>& phi, int rows,
                                                          int p,
                                                          const std::vector<double>& residuals);

// sigma^2 times a matrix that stands for (phi' phi)^-1, such as a recursive
// estimator's P.
[[nodiscard]] EstimateUncertainty ScaledCovariance(const std::vector<double>& inverse_information,
                                                   int p, double noise_variance);

// |estimate - truth| <= 2 standard_error.
[[nodiscard]] bool WithinTwoStandardErrors(double estimate, double truth, double standard_error);

}  // namespace sysid

#endif  // SYSID_KIT_UNCERTAINTY_H_
