/*
 * Refits the fifth-order model to a pair of input and noise records and passes it to JudgeModel
 * beside the plant's true parameters. Judge simulates the output y from the records, raises the
 * order recursion from 1 to 5 and takes its parameters. It then builds the regression a second
 * time, since the standard errors need the rows and targets themselves.
 */
#include "corvath_judgement.h"

#include <string>
#include <vector>

#include "corvath.h"
#include "signal_file.h"
#include "signal_generators.h"

namespace sysid::corvath {
namespace {

constexpr int kFirstTarget = 11;
constexpr int kPlantOrder = 5;

}  // namespace

ProgramRecords DemonstrationRecords() {
  return {MSequenceInput(8, kCorvathSamples), WhiteNoiseValues(kCorvathSamples, 0.0, 0.1)};
}

ProgramRecords RecordsIn(const std::filesystem::path& dir) {
  return {ReadCorvathInput(dir), ReadSignalValues(dir, "baizaosheng1.txt", kCorvathSamples)};
}

ModelJudgement Judge(const ProgramRecords& records, std::uint64_t seed) {
  const std::vector<double>& u = records.input;
  const std::vector<double> y = SimulateCorvathPlant(u, records.noise);
  OrderRecursion fit(y, u, SingularReport{});
  while (fit.order() < kPlantOrder) fit.RaiseOrder();
  const std::vector<double>& g = fit.parameters();

  // These rows must be the ones the recursion fitted, or the standard errors would belong to
  // another regression: 600 targets y[11] .. y[610], with lags reaching back to y[6].
  const std::vector<double> phi =
      LagRegressors({{&y, true}, {&u, false}}, kFirstTarget, kCorvathTargets, kPlantOrder);
  const std::vector<double> targets(y.begin() + kFirstTarget,
                                    y.begin() + kFirstTarget + kCorvathTargets);

  ModelToJudge model;
  model.model = "Corvath";
  // Truth and fit both interleave a and b: i = 1 takes a2 from index 2 and b2 from index 3.
  for (int i = 0; i < kPlantOrder; ++i) {
    model.truth.a.push_back(kCorvathTruth[2 * i]);
    model.truth.b.push_back(kCorvathTruth[2 * i + 1]);
    model.estimate.a.push_back(g[2 * i]);
    model.estimate.b.push_back(g[2 * i + 1]);
    model.parameter_names.push_back("a" + std::to_string(i + 1));
    model.parameter_names.push_back("b" + std::to_string(i + 1));
  }
  model.true_values.assign(kCorvathTruth.begin(), kCorvathTruth.end());
  model.estimates = g;
  model.uncertainty =
      LeastSquaresUncertaintyOf(phi, kCorvathTargets, 2 * kPlantOrder, targets, g);
  model.validation_input = u;
  model.noise_variance = SampleVariance(records.noise);
  model.seed = seed;
  return JudgeModel(model);
}

}  // namespace sysid::corvath
