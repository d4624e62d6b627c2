/*
 * Simulates the plant again from the recorded input and noise, repeats the window estimate on it,
 * and judges the estimate the loop ends with. Both record sources feed the same path, so a
 * demonstration and a finished run are judged alike. The simulated output, the last step taken and
 * the estimator's P must belong together, because the error variance is formed from exactly that
 * window.
 */
#include "brevane_judgement.h"

#include <cmath>
#include <vector>

#include "brevane.h"
#include "signal_file.h"
#include "signal_generators.h"

namespace sysid::brevane {
namespace {

constexpr int kSamples = 902;
constexpr int kChangeSample = 300;
constexpr double kAfterChange[2] = {0.6, 0.3};

}  // namespace

ProgramRecords DemonstrationRecords() {
  return {MSequenceInput(10, kSamples), WhiteNoiseValues(kSamples, 0.0, 0.01)};
}

ProgramRecords RecordsIn(const std::filesystem::path& dir) {
  return {ReadSignalValues(dir, "M序列.txt", kSamples), ReadSignalValues(dir, "Gauss2.txt", kSamples)};
}

ModelJudgement Judge(const ProgramRecords& records, std::uint64_t seed) {
  const std::vector<double>& u = records.input;
  const std::vector<double>& v = records.noise;
  std::vector<double> y(kSamples);
  y[0] = v[0];
  // y[k] uses u[k - 1], so the new parameters first act in y[300], through y[299] and u[299].
  for (int k = 1; k < kSamples; ++k) {
    const double a = k < kChangeSample ? 0.8 : kAfterChange[0];
    const double b = k < kChangeSample ? 0.5 : kAfterChange[1];
    y[k] = -a * y[k - 1] + b * u[k - 1] + v[k];
  }

  // The window steps up to the one that meets Brevane's stop rule.
  SlidingWindowLs estimator(u, y, kBrevaneWindow);
  int k = kFirstWindowStep;
  for (; k < kEndWindowStep; ++k) {
    estimator.Step(k);
    const std::array<double, 2>& theta = estimator.theta();
    if (std::fabs(theta[0] - kAfterChange[0]) / kAfterChange[0] < kStopTolerance &&
        std::fabs(theta[1] - kAfterChange[1]) / kAfterChange[1] < kStopTolerance) {
      break;
    }
  }
  // If the rule is never met, k ends one past the last step taken; the window bounds below need
  // the step itself.
  const int last_step = k < kEndWindowStep ? k : kEndWindowStep - 1;
  const std::array<double, 2> theta = estimator.theta();

  // sigma^2 from the samples in the window: last_step + 3 - window .. last_step + 2.
  double sum = 0.0;
  for (int t = last_step + 3 - kBrevaneWindow; t <= last_step + 2; ++t) {
    const double residual = y[t] - (-y[t - 1] * theta[0] + u[t - 1] * theta[1]);
    sum += residual * residual;
  }
  const std::array<double, 4> p = estimator.p();

  ModelToJudge model;
  model.model = "Brevane";
  model.truth = {{kAfterChange[0]}, {kAfterChange[1]}, {}};
  model.estimate = {{theta[0]}, {theta[1]}, {}};
  model.parameter_names = {"a", "b"};
  model.true_values = {kAfterChange[0], kAfterChange[1]};
  model.estimates = {theta[0], theta[1]};
  // Two fitted parameters take two degrees of freedom: 200 samples leave a divisor of 198.
  model.uncertainty = ScaledCovariance({p.begin(), p.end()}, 2, sum / (kBrevaneWindow - 2));
  model.validation_input.assign(u.begin(), u.begin() + kSamples);
  model.noise_variance = SampleVariance(v);
  model.seed = seed;
  return JudgeModel(model);
}

}  // namespace sysid::brevane
