// File: coloured_plant.h
//
// What the bias and convergence experiments share: the second-order plant of
// Garvent and Elvaris driven through moving-average noise,
//   y(k) = 1.5 y(k-1) - 0.7 y(k-2) + u(k-1) + 0.5 u(k-2) + w(k) - w(k-1) + 0.2 w(k-2),
// and four estimators of theta = (a1, a2, b1, b2) = (-1.5, 0.7, 1.0, 0.5):
//   ls    plain least squares over the whole record (biased: the noise is coloured)
//   rels  recursive extended least squares (Garvent's estimator)
//   riv   recursive instrumental variables (Elvaris's estimator)
//   els   one-shot extended least squares: least squares over the whole
//         record with the noise lags e(t-1), e(t-2) in the regressor, the
//         noise estimated by the residuals of a long model (order
//         kLongModelOrder) fitted first
// each over the samples 2 .. N - 1 of a record of N samples.

#ifndef SYSID_TOOLS_LAB_COLOURED_PLANT_H_
#define SYSID_TOOLS_LAB_COLOURED_PLANT_H_

#include <array>
#include <cstdint>
#include <vector>

namespace sysid::lab {

using PlantEstimate = std::array<double, 4>;

inline constexpr int kColouredEstimators = 4;
inline constexpr const char* kColouredEstimatorNames[kColouredEstimators] = {"ls", "rels", "riv",
                                                                             "els"};
// The order of the long model whose residuals estimate the noise for
// one-shot extended least squares.
inline constexpr int kLongModelOrder = 10;
// The shortest record the estimators take: the long model's 2 * 10
// parameters need more rows than that after its first 10 samples, or it fits
// the record exactly, its residuals are rounding noise and the second fit's
// noise lags carry nothing.
inline constexpr int kMinColouredLength = 3 * kLongModelOrder + 1;
inline constexpr const char* kPlantParameterNames[4] = {"a1", "a2", "b1", "b2"};

// The plant's true (a1, a2, b1, b2).
const PlantEstimate& ColouredTruth();

// A record of n samples with noise from `seed` of the given variance, and the
// four estimates on it (ls, rels, riv, els). `u` holds at least n values.
std::array<PlantEstimate, kColouredEstimators> EstimateColoured(const std::vector<double>& u,
                                                                std::uint64_t seed, int n,
                                                                double variance);

}  // namespace sysid::lab

#endif  // SYSID_TOOLS_LAB_COLOURED_PLANT_H_
