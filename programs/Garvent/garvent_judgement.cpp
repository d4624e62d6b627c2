/*
 * Repeats a Garvent run in memory and packs its final estimate, its uncertainty and the reference
 * data into a ModelToJudge for JudgeModel. The records come from DemonstrationRecords or, for a
 * folder, from RecordsIn. Judge simulates the plant and steps the estimator over the same range
 * and with the same stop rule as the program, so it must change together with the loop there.
 */
#include "garvent_judgement.h"

#include <vector>

#include "garvent.h"
#include "signal_file.h"
#include "signal_generators.h"

namespace sysid::garvent {
namespace {

constexpr int kSamples = 600;
constexpr int kFirstStep = 2;
constexpr int kLastStep = 499;

}  // namespace

ProgramRecords DemonstrationRecords() {
  return {MSequenceInput(10, kSamples), WhiteNoiseValues(kSamples, 0.0, 0.0004)};
}

ProgramRecords RecordsIn(const std::filesystem::path& dir) {
  return {ReadSignalValues(dir, "data1.txt", kSamples, NumberKind::kInteger),
          ReadSignalValues(dir, "data2.txt", kSamples)};
}

ModelJudgement Judge(const ProgramRecords& records, std::uint64_t seed) {
  const std::vector<double>& u = records.input;
  const std::vector<double> y = SimulateGarventPlant(u, records.noise);

  // The steps as Garvent runs them, up to the one that meets its stop rule.
  RecursiveExtendedLs rels;
  double sum = 0.0;
  int steps = 0;
  for (int j = kFirstStep; j <= kLastStep; ++j) {
    const double residual = rels.Step(u, y, j + 2);
    sum += residual * residual;
    ++steps;
    if (GarventStopRuleMet(rels.theta())) break;
  }
  const GarventParameters& theta = rels.theta();
  const GarventParameters& truth = kGarventTruth;

  ModelToJudge model;
  model.model = "Garvent";
  // Grouped in pairs as a, b and c; the flat lists below keep the same order as the names.
  model.truth = {{truth[0], truth[1]}, {truth[2], truth[3]}, {truth[4], truth[5]}};
  model.estimate = {{theta[0], theta[1]}, {theta[2], theta[3]}, {theta[4], theta[5]}};
  model.parameter_names = {"a1", "a2", "b1", "b2", "c1", "c2"};
  model.true_values.assign(truth.begin(), truth.end());
  model.estimates.assign(theta.begin(), theta.end());
  // The residual variance divides by the steps less the six fitted parameters: a full run of 498
  // steps divides by 492.
  model.uncertainty = ScaledCovariance(rels.p(), 6, sum / (steps - 6));
  model.validation_input.assign(u.begin(), u.begin() + kSamples);
  model.noise_variance = SampleVariance(records.noise);
  model.seed = seed;
  model.noise_parameters = 2;
  return JudgeModel(model);
}

}  // namespace sysid::garvent
