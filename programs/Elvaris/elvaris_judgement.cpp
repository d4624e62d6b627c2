/*
 * Repeats the Elvaris recursion on a pair of records and hands the final estimate, its uncertainty
 * and the true plant to JudgeModel. Judge rebuilds regressors from the measured output and
 * instruments from the output simulated with the final estimate, then forms a covariance that
 * allows for noise correlated over two lags. DemonstrationRecords and RecordsIn supply the
 * records, either generated or read back from a folder.
 */
#include "elvaris_judgement.h"

#include <vector>

#include "elvaris.h"
#include "matrix.h"
#include "signal_file.h"
#include "signal_generators.h"
#include "validation.h"

namespace sysid::elvaris {
namespace {

// These three values repeat those in elvaris.cpp; the estimate judged here equals the one in
// "result.txt" only while they agree.
constexpr int kSamples = 607;
constexpr int kSteps = 600;
constexpr int kFirstSample = 6;
constexpr int kNoiseLags = 2;  // the moving average's order

}  // namespace

ProgramRecords DemonstrationRecords() {
  return {MSequenceInput(10, kSamples), WhiteNoiseValues(kSamples, 0.0, 0.01)};
}

ProgramRecords RecordsIn(const std::filesystem::path& dir) {
  return {ReadSignalValues(dir, "m.txt", kSamples), ReadSignalValues(dir, "wnoise.txt", kSamples)};
}

ModelJudgement Judge(const ProgramRecords& records, std::uint64_t seed) {
  // Both records must hold at least 607 values, since the simulation indexes them up to 606.
  const std::vector<double>& u = records.input;
  const std::vector<double> y = SimulateElvarisPlant(u, records.noise);
  RecursiveIv iv;
  for (int n = 0; n < kSteps; ++n) iv.Step(u, y, n + kFirstSample);
  const std::array<double, 4>& theta = iv.theta();
  const std::vector<double> estimate(theta.begin(), theta.end());
  const EquationErrorPlant estimated = {{theta[0], theta[1]}, {theta[2], theta[3]}, {}};

  // Regressors and instruments of the samples t = 6 .. 605.
  const std::vector<double> x = SimulatedOutput(estimated, u, kSamples);
  const int rows = kSteps;
  // The targets y(6) .. y(605), one for each step of the recursion.
  const std::vector<double> targets(y.begin() + kFirstSample, y.begin() + kFirstSample + rows);
  const std::vector<double> phi =
      LagRegressors({{&y, true}, {&u, false}}, kFirstSample, rows, 2);
  // Unlike the recursion, whose instruments follow the estimate as it changes, these come from one
  // fixed model.
  const std::vector<double> z = LagRegressors({{&x, true}, {&u, false}}, kFirstSample, rows, 2);
  // LagRegressors interleaves by lag, (-y1, u1, -y2, u2); the estimate is (a1, a2, b1, b2).
  auto reorder = [rows](const std::vector<double>& m) {
    std::vector<double> out(m.size());
    for (int r = 0; r < rows; ++r) {
      const double* row = &m[static_cast<std::size_t>(r) * 4];
      double* to = &out[static_cast<std::size_t>(r) * 4];
      // Columns 0, 2, 1, 3 are picked, so (-y1, u1, -y2, u2) becomes (-y1, -y2, u1, u2), in line
      // with theta.
      to[0] = row[0];
      to[1] = row[2];
      to[2] = row[1];
      to[3] = row[3];
    }
    return out;
  };
  const std::vector<double> phi_ordered = reorder(phi), z_ordered = reorder(z);
  const std::vector<double> residuals = Residuals(phi_ordered, rows, 4, targets, estimate);

  std::vector<double> r = MatrixProduct(Transpose(z_ordered, rows, 4), phi_ordered, 4, rows, 4);
  // The inversion is in place: r is Z^T Phi before this line and serves as its inverse in the
  // sandwich. A return of 0 is passed on as the singular flag.
  const bool singular = matinv(r.data(), 4, SingularityTest::kNegligiblePivot) == 0;
  double autocovariance[kNoiseLags + 1] = {};
  for (int tau = 0; tau <= kNoiseLags; ++tau) {
    for (int t = tau; t < rows; ++t) autocovariance[tau] += residuals[t] * residuals[t - tau];
    // Each lag is divided by 600, although lag 2 sums just 598 products.
    autocovariance[tau] /= rows;
  }
  std::vector<double> s(16, 0.0);
  for (int t = 0; t < rows; ++t) {
    // An inner sample pairs with five neighbours, t - 2 .. t + 2. The ends lose those outside the
    // rows: t = 0 pairs with 0, 1 and 2.
    for (int other = t - kNoiseLags; other <= t + kNoiseLags; ++other) {
      if (other < 0 || other >= rows) continue;
      const double weight = autocovariance[other > t ? other - t : t - other];
      for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
          s[i * 4 + j] += weight * z_ordered[static_cast<std::size_t>(t) * 4 + i] *
                          z_ordered[static_cast<std::size_t>(other) * 4 + j];
        }
      }
    }
  }
  // The scale is 1.0 because S already carries the noise level through its autocovariance weights.
  EstimateUncertainty uncertainty = ScaledCovariance(Sandwich(r, s, 4), 4, 1.0);
  uncertainty.noise_variance = autocovariance[0];
  uncertainty.singular = singular;

  ModelToJudge model;
  model.model = "Elvaris";
  const std::array<double, 4>& truth = kElvarisTruth;
  // The noise polynomial is given without its leading 1.
  model.truth = {{truth[0], truth[1]}, {truth[2], truth[3]}, {-1.0, 0.2}};
  model.estimate = estimated;
  model.parameter_names = {"a1", "a2", "b1", "b2"};
  model.true_values.assign(truth.begin(), truth.end());
  model.estimates = estimate;
  model.uncertainty = uncertainty;
  model.validation_input.assign(u.begin(), u.begin() + kSamples);
  // This is the variance of the white w, whereas uncertainty.noise_variance is that of the
  // coloured errors: for 0.01 in w, about 2.04 * 0.01 = 0.0204.
  model.noise_variance = SampleVariance(records.noise);
  model.seed = seed;
  model.lesson =
      "Instrumental variables estimate no noise model: the one-step prediction of the estimated "
      "model takes the coloured noise for white, so its prediction errors are that coloured "
      "noise and fail the residual tests by design; the simulated output judges the plant.";
  return JudgeModel(model);
}

}  // namespace sysid::elvaris
