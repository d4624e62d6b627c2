/*
 * Prepares a finished estimation run for judgement against the plant that produced its data. Judge
 * regenerates the signals from the fields, repeats the CAR residual step to recover the noise
 * estimate, and rebuilds the CARMA regressors from it. These, with the true and estimated
 * parameters, go into one ModelToJudge that JudgeModel evaluates.
 */
#include "lumisk_judgement.h"

#include <string>
#include <vector>

#include "text.h"

namespace sysid::lumisk {

// `fields` must be those of the run, and both passes must have filled `run`, since their orders
// and thetas size the regressors.
ModelJudgement Judge(const LumiskFields& fields, const EstimationResult& run,
                     std::uint64_t seed) {
  const LumiskPlant& plant = PlantOf(fields.model_one);
  const int n = fields.length;
  const std::vector<double> u = MSequenceInput(fields.register_length, n, fields.start);
  const std::vector<double> e = WhiteNoiseAsWritten(n, fields.mean, fields.variance);
  const std::vector<double> y = SimulatePlant(plant, u, e);
  const int rows = n - kFirstRow;

  // The noise estimate: the CAR residuals from time 10 on; before it all
  // three signals count as 0 in the CARMA pass.
  const int car_order = run.car.best_order;
  const std::vector<double> car_phi = LagRegressors({{&y, true}, {&u, false}}, kFirstRow, rows, car_order);
  const std::vector<double> targets(y.begin() + kFirstRow, y.end());
  const std::vector<double> car_residuals =
      Residuals(car_phi, rows, 2 * car_order, targets, run.car.best_theta);
  // The zeroing is done on copies, because the full input is still needed as validation input.
  std::vector<double> e_hat(n, 0.0), u0 = u, y0 = y;
  for (int k = 0; k < kFirstRow; ++k) u0[k] = y0[k] = 0.0;
  for (int k = kFirstRow; k < n; ++k) e_hat[k] = car_residuals[k - kFirstRow];

  const int order = run.carma.best_order;
  const std::vector<double>& theta = run.carma.best_theta;
  const std::vector<double> phi =
      LagRegressors({{&y0, true}, {&u0, false}, {&e_hat, false}}, kFirstRow, rows, order);

  ModelToJudge model;
  model.model = fields.model_one ? "Lumisk (model one)" : "Lumisk (model two)";
  // Model two yields five c values here, the last three 0; the loop below trims them to (-1.0,
  // 0.2).
  for (int i = 0; i < plant.order; ++i) {
    model.truth.a.push_back(plant.reference[kSeries * i]);
    model.truth.b.push_back(plant.reference[kSeries * i + 1]);
    model.truth.c.push_back(plant.reference[kSeries * i + 2]);
  }
  // The plant's noise is of order 2 whatever its order.
  while (!model.truth.c.empty() && model.truth.c.back() == 0.0) model.truth.c.pop_back();
  const char* letters = "abc";
  for (int i = 0; i < order; ++i) {
    model.estimate.a.push_back(theta[kSeries * i]);
    model.estimate.b.push_back(theta[kSeries * i + 1]);
    model.estimate.c.push_back(theta[kSeries * i + 2]);
    // Names and true values follow theta's interleaving, a1, b1, c1, a2, so index i means the same
    // parameter in all three lists. Orders above the plant's get the true value 0.
    for (int j = 0; j < kSeries; ++j) {
      model.parameter_names.push_back(StrFormat("%c%d", letters[j], i + 1));
      model.true_values.push_back(plant.reference[kSeries * i + j]);
    }
  }
  model.estimates = theta;
  model.uncertainty = LeastSquaresUncertaintyOf(phi, rows, kSeries * order, targets, theta);
  model.validation_input = u;
  model.noise_variance = fields.variance;
  model.seed = seed;
  model.noise_parameters = order;
  // The lesson is left unset when the selected order equals the plant's.
  if (order != plant.order) {
    model.lesson = StrFormat(
        "AIC selects order %d where the plant has order %d: the order recursion stops at the "
        "first order whose criterion does not fall, and on this record that comes before the "
        "plant's. The fits and parameter errors then measure the order chosen, not the "
        "estimator.",
        order, plant.order);
  }
  return JudgeModel(model);
}

}  // namespace sysid::lumisk
