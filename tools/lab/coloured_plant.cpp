#include "coloured_plant.h"

#include <algorithm>

#include "elvaris.h"
#include "equation_error.h"
#include "garvent.h"
#include "matrix.h"
#include "seeded_noise.h"

namespace sysid::lab {
namespace {

// Least squares theta = (H^T H)^-1 H^T Y over the rows t = first .. n - 1 of
// H = (-y(t-1) .. -y(t-order), u(t-1) .. u(t-order)[, e(t-1), e(t-2)]),
// the noise lags e taken from `noise` when it is given.
std::vector<double> BatchLeastSquares(const std::vector<double>& u, const std::vector<double>& y,
                                      int n, int order, int first,
                                      const std::vector<double>* noise) {
  const int rows = n - first;
  const int columns = 2 * order + (noise != nullptr ? 2 : 0);
  std::vector<double> h(static_cast<std::size_t>(rows) * columns), target(rows);
  for (int t = first; t < n; ++t) {
    double* row = &h[static_cast<std::size_t>(t - first) * columns];
    for (int j = 1; j <= order; ++j) {
      row[j - 1] = -y[t - j];
      row[order + j - 1] = u[t - j];
    }
    if (noise != nullptr) {
      row[2 * order] = (*noise)[t - 1];
      row[2 * order + 1] = (*noise)[t - 2];
    }
    target[t - first] = y[t];
  }
  const std::vector<double> ht = Transpose(h, rows, columns);
  std::vector<double> information = MatrixProduct(ht, h, columns, rows, columns);
  matinv(information.data(), columns, SingularityTest::kNegligiblePivot);
  const std::vector<double> projection = MatrixProduct(ht, target, columns, rows, 1);
  return MatrixProduct(information, projection, columns, columns, 1);
}

// The residuals y(t) - phi(t)^T theta of a fit without noise lags over the
// rows t = first .. n - 1; 0 before `first`.
std::vector<double> BatchResiduals(const std::vector<double>& u, const std::vector<double>& y,
                                   int n, int order, int first, const std::vector<double>& theta) {
  std::vector<double> e(n, 0.0);
  for (int t = first; t < n; ++t) {
    double fit = 0.0;
    for (int j = 1; j <= order; ++j) fit += -theta[j - 1] * y[t - j] + theta[order + j - 1] * u[t - j];
    e[t] = y[t] - fit;
  }
  return e;
}

PlantEstimate PlantPart(const std::vector<double>& theta) {
  return {theta[0], theta[1], theta[2], theta[3]};
}

// One-shot extended least squares in two least-squares fits over the whole
// record: a long model A(q) y = B(q) u + e of order kLongModelOrder, whose
// residuals estimate the white noise e, then the plant's own order with the
// noise lags e(t-1), e(t-2) of that estimate in the regressor.
PlantEstimate OneShotExtendedLs(const std::vector<double>& u, const std::vector<double>& y,
                                int n) {
  const std::vector<double> long_theta =
      BatchLeastSquares(u, y, n, kLongModelOrder, kLongModelOrder, nullptr);
  const std::vector<double> noise =
      BatchResiduals(u, y, n, kLongModelOrder, kLongModelOrder, long_theta);
  return PlantPart(BatchLeastSquares(u, y, n, 2, kLongModelOrder + 2, &noise));
}

}  // namespace

const PlantEstimate& ColouredTruth() {
  static const PlantEstimate truth = elvaris::kElvarisTruth;
  return truth;
}

std::array<PlantEstimate, kColouredEstimators> EstimateColoured(const std::vector<double>& u,
                                                                std::uint64_t seed, int n,
                                                                double variance) {
  const PlantEstimate& truth = ColouredTruth();
  const garvent::GarventParameters& full = garvent::kGarventTruth;
  const EquationErrorPlant plant{{truth[0], truth[1]}, {truth[2], truth[3]}, {full[4], full[5]}};
  const std::vector<double> w = SeededWhiteNoise(seed, n, 0.0, variance);
  const std::vector<double> y = SimulateEquationError(plant, u, w);

  std::array<PlantEstimate, kColouredEstimators> estimates;
  estimates[0] = PlantPart(BatchLeastSquares(u, y, n, 2, 2, nullptr));
  garvent::RecursiveExtendedLs rels;
  elvaris::RecursiveIv riv;
  for (int k = 2; k < n; ++k) {
    rels.Step(u, y, k);
    riv.Step(u, y, k);
  }
  std::copy_n(rels.theta().begin(), 4, estimates[1].begin());
  estimates[2] = riv.theta();
  estimates[3] = OneShotExtendedLs(u, y, n);
  return estimates;
}

}  // namespace sysid::lab
