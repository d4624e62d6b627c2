// File: coloured.h
//
// The bias and convergence experiments: the second-order plant of Garvent
// and Elvaris driven through moving-average noise,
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
//
//   bias         mean and standard deviation of each estimate over the runs,
//                at several noise variances, against the truth
//   convergence  the root-mean-square error of each estimator against N

#ifndef SYSID_TOOLS_LAB_COLOURED_H_
#define SYSID_TOOLS_LAB_COLOURED_H_

#include <array>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "lab_common.h"

namespace sysid::lab {

using PlantEstimate = std::array<double, 4>;

inline constexpr int kColouredEstimators = 4;
inline constexpr const char* kColouredEstimatorNames[kColouredEstimators] = {"ls", "rels", "riv",
                                                                             "els"};
// The order of the long model whose residuals estimate the noise for
// one-shot extended least squares.
inline constexpr int kLongModelOrder = 10;
inline constexpr const char* kPlantParameterNames[4] = {"a1", "a2", "b1", "b2"};

// The plant's true (a1, a2, b1, b2).
const PlantEstimate& ColouredTruth();

// A record of n samples with noise from `seed` of the given variance, and the
// four estimates on it (ls, rels, riv, els). `u` holds at least n values.
std::array<PlantEstimate, kColouredEstimators> EstimateColoured(const std::vector<double>& u,
                                                                std::uint64_t seed, int n,
                                                                double variance);

struct BiasSettings {
  int runs = 200;
  std::uint64_t seed = 1;
  int samples = 600;
  std::vector<double> variances = {0.01, 0.1, 0.5, 1.0};
};

// result[r][level][estimator]: run r at noise level `level`.
using BiasRun = std::vector<std::array<PlantEstimate, kColouredEstimators>>;
std::vector<BiasRun> RunBias(const BiasSettings& settings, int threads, Progress* progress = nullptr);

// Mean, standard deviation and standard error of the mean of one estimate.
struct EstimateStatistics {
  double mean, std, se;
};
// statistics[level][estimator][parameter]
using BiasStatistics =
    std::vector<std::array<std::array<EstimateStatistics, 4>, kColouredEstimators>>;
BiasStatistics SummariseBias(const BiasSettings& settings, const std::vector<BiasRun>& runs);

std::vector<FlagDefinition> BiasFlags();
void BiasExperiment(const Flags& flags, const std::filesystem::path& folder, int threads,
                    std::ostream& out, std::ostream* terminal);

struct ConvergenceSettings {
  int runs = 100;
  std::uint64_t seed = 1;
  std::vector<int> lengths = {100, 200, 400, 800, 1600, 3200};
  double variance = 0.1;
};

// result[r][length][estimator]: the error |theta^ - theta| (Euclidean) of run r.
using ConvergenceRun = std::vector<std::array<double, kColouredEstimators>>;
std::vector<ConvergenceRun> RunConvergence(const ConvergenceSettings& settings, int threads,
                                           Progress* progress = nullptr);
// rms[length][estimator] over the runs, and each estimator's log-log slope
// of the rms error against N (least squares over the lengths).
struct ConvergenceSummary {
  std::vector<std::array<double, kColouredEstimators>> rms;
  std::array<double, kColouredEstimators> slope;
};
ConvergenceSummary SummariseConvergence(const ConvergenceSettings& settings,
                                        const std::vector<ConvergenceRun>& runs);

std::vector<FlagDefinition> ConvergenceFlags();
void ConvergenceExperiment(const Flags& flags, const std::filesystem::path& folder, int threads,
                           std::ostream& out, std::ostream* terminal);

}  // namespace sysid::lab

#endif  // SYSID_TOOLS_LAB_COLOURED_H_
