/*
 * Repeats the Dumarel recursion on given records and judges its last estimate against the plant
 * after the switch. Judge simulates y, then accumulates a second weighted sum in step with the
 * recursion, because P alone does not give the covariance of a forgetting estimate. The residual
 * variance scales the result, and JudgeModel receives it with the truth and the validation
 * settings.
 */
#include "dumarel_judgement.h"

#include <vector>

#include "dumarel.h"
#include "signal_file.h"
#include "signal_generators.h"

namespace sysid::dumarel {
namespace {

constexpr int kSamples = 1000;

}  // namespace

ProgramRecords DemonstrationRecords() {
  return {MSequenceInput(10, kSamples), WhiteNoiseValues(kSamples, 0.0, 0.1)};
}

ProgramRecords RecordsIn(const std::filesystem::path& dir) {
  return {ReadSignalValues(dir, "m.txt", kSamples), ReadSignalValues(dir, "whitenoise.txt", kSamples)};
}

ModelJudgement Judge(const ProgramRecords& records, std::uint64_t seed) {
  const std::vector<double>& u = records.input;
  const std::vector<double> y = SimulateSwitchingPlant(u, records.noise);
  const double lambda = kDumarelForgettingFactor;

  // The recursion as Dumarel runs it, and the forgetting-weighted sum
  // S = sum lambda^(2 (N - t)) phi phi' beside it.
  ForgettingFactorRls rls;
  std::vector<double> s(4, 0.0);
  for (int k = 0; k < kDumarelSteps; ++k) {
    const int t = k + 2;
    const double phi[2] = {-y[t - 1], u[t - 1]};
    rls.Update(phi, y[t]);
    // The estimate weights a sample by lambda^(N - t), and a variance squares that weight, hence
    // lambda twice. Decaying before adding leaves the newest sample at weight 1. The index pair is
    // row-major: i = 1 gives phi[0] * phi[1].
    for (int i = 0; i < 4; ++i) s[i] = lambda * lambda * s[i] + phi[i / 2] * phi[i % 2];
  }
  const std::array<double, 2> theta = rls.theta();

  // sigma^2 from the samples whose equation holds the plant after the switch.
  const int last_target = kDumarelSteps + 1;
  double sum = 0.0;
  int count = 0;
  for (int t = kSwitchSample; t <= last_target; ++t) {
    const double residual = y[t] - (-y[t - 1] * theta[0] + u[t - 1] * theta[1]);
    sum += residual * residual;
    ++count;
  }
  // Targets 300 .. 901 make count 602; two fitted parameters leave 600 degrees of freedom.
  const double sigma2 = sum / (count - 2);
  const std::array<double, 4> p = rls.p();
  EstimateUncertainty uncertainty =
      ScaledCovariance(Sandwich({p.begin(), p.end()}, s, 2), 2, sigma2);

  ModelToJudge model;
  model.model = "Dumarel";
  const DumarelParameters truth = kTrueParametersAfterSwitch;
  model.truth = {{truth.a}, {truth.b}, {}};
  model.estimate = {{theta[0]}, {theta[1]}, {}};
  model.parameter_names = {"a", "b"};
  model.true_values = {truth.a, truth.b};
  model.estimates = {theta[0], theta[1]};
  model.uncertainty = uncertainty;
  // The validation input is cut to exactly 1000 samples, so the record must hold at least that
  // many.
  model.validation_input.assign(u.begin(), u.begin() + kSamples);
  model.noise_variance = SampleVariance(records.noise);
  model.seed = seed;
  return JudgeModel(model);
}

}  // namespace sysid::dumarel
