/*
 * Refits the model from the input and noise records and scores it against the simulated plant. A
 * set of records is either generated or read from a run's folder, then passed to FitStages, so the
 * judged estimates come from the same fitting code. The regressors of stages 2 and 3 are then
 * rebuilt from the fitted records, because their residuals give the variances that scale each
 * stage's P into standard errors. Finally both stages are merged into one equation-error model for
 * JudgeModel. Names, true values, estimates and standard errors are parallel lists, plant first
 * and noise filter last, and must stay in that order.
 */
#include "multi_step_judgement.h"

#include <string>
#include <vector>

#include "signal_file.h"
#include "signal_generators.h"

namespace sysid::fenoval {
namespace {

// Also the index at which the plant vector passes from the a to the b coefficients.
constexpr int kOutputLags = 3;

// sigma^2 of one stage: the residuals of its final estimate over `rows`
// regressors, divided by rows - p.
double StageNoiseVariance(const std::vector<double>& phi, int rows, int p,
                          const std::vector<double>& targets, const std::vector<double>& theta) {
  double sum = 0.0;
  for (double r : Residuals(phi, rows, p, targets, theta)) sum += r * r;
  // Needs rows > p; Fenoval's stage 2 divides by 600 - 5 = 595.
  return sum / (rows - p);
}

}  // namespace

ProgramRecords DemonstrationRecords(const MultiStepConfig& config) {
  // One period of this sequence is 1023 values, enough for both record lengths, 651 and 851.
  return {MSequenceInput(10, config.record_length),
          WhiteNoiseValues(config.record_length, 0.0, 0.1)};
}

ProgramRecords RecordsIn(const MultiStepConfig& config, const std::filesystem::path& dir) {
  const auto count = static_cast<std::size_t>(config.record_length);
  // Braced initialisers run left to right, so the input is read first whichever reading order the
  // configuration names.
  return {ReadSignalValues(dir, kMultiStepInputFile, count),
          ReadSignalValues(dir, config.noise_file, count)};
}

ModelJudgement Judge(const MultiStepConfig& config, const ProgramRecords& records,
                     std::uint64_t seed) {
  const std::vector<double>& u = records.input;
  const MultiStepFit fit = FitStages(config, u, records.noise);
  const int n = config.plant_parameters;
  const int steps = config.recursive_steps;

  // Stage 2's regressors of the targets y(1) .. y(steps), stage 3's of e(2) ..
  // e(steps) (the first, (r0, 0), left out).
  std::vector<double> phi2, targets2, phi3, targets3;
  for (int t = 1; t <= steps; ++t) {
    for (int j = 0; j < kOutputLags; ++j) phi2.push_back(t - 1 - j < 0 ? 0.0 : -fit.y[t - 1 - j]);
    for (int j = kOutputLags; j < n; ++j) {
      // At t = 1, j = 3 gives k = 0 and j = 4 gives k = -1, so the first row is (-y(0), 0, 0,
      // u(0), 0) for Fenoval.
      const int k = t - 1 - (j - kOutputLags);
      phi2.push_back(k < 0 ? 0.0 : u[k]);
    }
    targets2.push_back(fit.y[t]);
  }
  // Starting at 2 keeps e[t - 2] inside the record and yields steps - 1 rows, the count passed for
  // this stage's variance below.
  for (int t = 2; t <= steps; ++t) {
    phi3.push_back(-fit.e[t - 1]);
    phi3.push_back(-fit.e[t - 2]);
    targets3.push_back(fit.e[t]);
  }
  const EstimateUncertainty plant = ScaledCovariance(
      fit.plant_p, n, StageNoiseVariance(phi2, steps, n, targets2, fit.plant));
  const EstimateUncertainty noise = ScaledCovariance(
      fit.noise_filter_p, 2, StageNoiseVariance(phi3, steps - 1, 2, targets3, fit.noise_filter));

  ModelToJudge model;
  const bool hollane = n > 5;
  model.model = hollane ? "Hollane" : "Fenoval";
  const std::vector<double> a_true(kPlantTruth.begin(), kPlantTruth.begin() + kOutputLags);
  const std::vector<double> b_true(kPlantTruth.begin() + kOutputLags, kPlantTruth.begin() + n);
  const std::vector<double> d_true(kNoiseFilterTruth.begin(), kNoiseFilterTruth.end());
  const std::vector<double> a_hat(fit.plant.begin(), fit.plant.begin() + kOutputLags);
  const std::vector<double> b_hat(fit.plant.begin() + kOutputLags, fit.plant.end());
  const std::vector<double>& d_hat = fit.noise_filter;
  // The products carry both stages in one pair of polynomials: the first coefficient of A D is 0.9
  // + 1.0 = 1.9, the second of B D is -1.5 + 1.0 * 0.7 = -0.8.
  model.truth = {MonicTimesMonic(a_true, d_true), MonicTimesDelayed(d_true, b_true), {}};
  model.estimate = {MonicTimesMonic(a_hat, d_hat), MonicTimesDelayed(d_hat, b_hat), {}};
  model.parameter_names = {"a1", "a2", "a3", "b1", "b2"};
  if (hollane) model.parameter_names.push_back("b3");
  model.parameter_names.insert(model.parameter_names.end(), {"d1", "d2"});
  model.true_values.assign(kPlantTruth.begin(), kPlantTruth.begin() + n);
  model.true_values.insert(model.true_values.end(), d_true.begin(), d_true.end());
  model.estimates = fit.plant;
  model.estimates.insert(model.estimates.end(), d_hat.begin(), d_hat.end());
  // The two stages' covariances side by side (the stages are fitted apart).
  model.uncertainty.noise_variance = plant.noise_variance;
  model.uncertainty.standard_errors = plant.standard_errors;
  model.uncertainty.standard_errors.insert(model.uncertainty.standard_errors.end(),
                                           noise.standard_errors.begin(),
                                           noise.standard_errors.end());
  // The record may be longer than the run used, so only its first record_length values are taken;
  // it must hold at least that many.
  model.validation_input.assign(u.begin(), u.begin() + config.record_length);
  model.noise_variance = SampleVariance(records.noise);
  model.seed = seed;
  // Counts d1 and d2, the last two entries of the parameter lists.
  model.noise_parameters = 2;
  if (hollane) {
    model.lesson =
        "Stage 2 fits six plant parameters where the plant has five: b3, truly 0, is estimated "
        "too, and with it the least squares of stage 2 is far more sensitive to the coloured "
        "noise than Fenoval's. Large errors of the plant parameters are that lesson, not a "
        "fault of the method's code.";
  } else {
    model.lesson =
        "Stage 2 is least squares through coloured noise, e = w / D: its plant estimates are "
        "biased, and sigma^2 P, which takes that noise for white, measures their spread and not "
        "the bias, so some of them lie more than two standard errors from the truth.";
  }
  return JudgeModel(model);
}

}  // namespace sysid::fenoval
