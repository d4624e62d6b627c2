// File: judgement.h
//
// Whether an identified model is any good: the judging of one estimated
// equation-error model against the plant it was identified from.
//
// The estimated model is judged on a validation record, a second record from
// the same plant driven by the same kind of input with a new draw of white
// noise (SeededWhiteNoise from a recorded seed), by its simulated output and
// its one-step-ahead prediction (validation.h), each with its fit in percent
// beside the true model's; by the residual tests of its prediction errors
// (residual_tests.h); by the standard error of each estimate (uncertainty.h)
// and whether the truth lies within two of them; and by its step and
// frequency responses beside the true plant's.
//
// Each program's judgement (programs/<Name>/<name>_judgement.h) puts its model
// into a ModelToJudge; JudgeModel does the rest.

#ifndef SYSID_KIT_JUDGEMENT_H_
#define SYSID_KIT_JUDGEMENT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "equation_error.h"
#include "residual_tests.h"
#include "uncertainty.h"

namespace sysid {

// The seed of every validation record unless a caller asks for another: not
// 0, which is the noise the programs were run on.
inline constexpr std::uint64_t kValidationSeed = 1;
// Samples of the step responses; points of the frequency responses, from 0
// to pi (the Nyquist frequency) in equal steps.
inline constexpr int kStepResponseLength = 50;
inline constexpr int kFrequencyPoints = 129;

// What a program knows of one identified model.
struct ModelToJudge {
  std::string model;  // its name, "Dumarel", "Korvane (F-test)", ...
  // The true plant and the estimated model, as equation-error models:
  // A y = B u + C e with e white. The true plant is the one that makes the
  // validation record.
  EquationErrorPlant truth, estimate;
  // The estimated parameters as the method names and orders them, their true
  // values and the estimates' uncertainty (standard errors in the same order).
  std::vector<std::string> parameter_names;
  std::vector<double> true_values, estimates;
  // Its standard_errors and noise_variance are used; covariance may be empty.
  EstimateUncertainty uncertainty;
  // The validation input (the same kind as the program's) and the variance of
  // the white noise e of the validation record.
  std::vector<double> validation_input;
  double noise_variance = 0.0;
  std::uint64_t seed = kValidationSeed;
  // Noise-model parameters the method fitted: the Ljung-Box test's degrees of
  // freedom are kResidualLags less these.
  int noise_parameters = 0;
  // Where the method's failure is what the program teaches, or its residuals
  // are coloured by design: a sentence saying so. Empty otherwise.
  std::string lesson;
};

struct ParameterJudgement {
  std::string name;
  double truth = 0.0;
  double estimate = 0.0;
  double standard_error = 0.0;
  bool within_two_sigma = false;
};

// |B/A| and its phase (radians, in (-pi, pi]) at omega radians per sample.
struct FrequencyPoint {
  double omega = 0.0;
  double magnitude = 0.0;
  double phase = 0.0;
};

struct ModelJudgement {
  std::string model;
  EquationErrorPlant truth, estimate;
  std::vector<ParameterJudgement> parameters;
  double noise_variance_estimate = 0.0;  // sigma^2 of the standard errors
  bool singular = false;                 // no standard errors: the information was singular
  // The validation record: its seed, its length, the input and the measured output.
  std::uint64_t validation_seed = 0;
  int validation_length = 0;
  std::vector<double> validation_input, validation_output;
  // The fits in percent on the validation record.
  double fit_simulated = 0.0, fit_predicted = 0.0;
  double true_fit_simulated = 0.0, true_fit_predicted = 0.0;
  // The estimated model's simulated output, one-step prediction and
  // prediction errors on the validation record.
  std::vector<double> simulated, predicted, prediction_errors;
  // The residual tests of the estimated model's prediction errors.
  CorrelationTest autocorrelation, cross_correlation;
  PortmanteauTest ljung_box;
  // Responses of the estimated model and of the true plant.
  std::vector<double> step_estimated, step_true;
  std::vector<FrequencyPoint> frequency_estimated, frequency_true;
  std::string lesson;

  // How many parameters have the truth within two standard errors.
  [[nodiscard]] int WithinTwoSigmaCount() const;
};

// Makes the validation record (the validation input through the true plant
// with SeededWhiteNoise(seed, n, 0, noise_variance), n the input's length)
// and judges the estimated model on it.
[[nodiscard]] ModelJudgement JudgeModel(const ModelToJudge& model);

// ---------------------------------------------------------------------------
// Pieces that the programs' judgements share.

// The two records a console program runs on: its input u and its white noise.
struct ProgramRecords {
  std::vector<double> input, noise;
};

// The variance of `values` about their mean (over N - 1): the noise variance
// of a validation record made like the program's own.
[[nodiscard]] double SampleVariance(const std::vector<double>& values);

// Products of polynomials in q^-1, each given by its coefficients of q^-1,
// q^-2, ...: A D of two monic ones (1 + a1 q^-1 + ...), the product's leading
// 1 left out too; and D B of a monic one and one that starts at q^-1.
[[nodiscard]] std::vector<double> MonicTimesMonic(const std::vector<double>& a,
                                                  const std::vector<double>& d);
[[nodiscard]] std::vector<double> MonicTimesDelayed(const std::vector<double>& d,
                                                    const std::vector<double>& b);

// The rows-by-(m order) regressor of the lags 1 .. order of the signals,
// interleaved by lag: row r holds, for lag 1, 2, ..., each signal at time
// first_time + r - lag (0 before time 0), negated where the flag says.
struct LaggedSignal {
  const std::vector<double>* values;
  bool negated;
};
[[nodiscard]] std::vector<double> LagRegressors(const std::vector<LaggedSignal>& signals,
                                                int first_time, int rows, int order);

// y - phi theta for the rows-by-p matrix phi.
[[nodiscard]] std::vector<double> Residuals(const std::vector<double>& phi, int rows, int p,
                                            const std::vector<double>& y,
                                            const std::vector<double>& theta);

// The least-squares uncertainty of `theta` fitted to y on phi:
// sigma^2 (phi' phi)^-1 with sigma^2 from its residuals.
[[nodiscard]] EstimateUncertainty LeastSquaresUncertaintyOf(const std::vector<double>& phi,
                                                            int rows, int p,
                                                            const std::vector<double>& y,
                                                            const std::vector<double>& theta);

// M S M' for p-by-p matrices M and S (row-major): the covariance of an
// estimate that is M times a sum whose covariance is S.
[[nodiscard]] std::vector<double> Sandwich(const std::vector<double>& m,
                                           const std::vector<double>& s, int p);

// The white-noise values as a program reads them back from the file that
// GenerateWhiteNoise writes ("%3.12f": twelve decimals).
[[nodiscard]] std::vector<double> WhiteNoiseAsWritten(int length, double mean, double variance);

// The first `length` values of one period of the M-sequence of register
// length n from position `start`, as doubles, continued periodically.
[[nodiscard]] std::vector<double> MSequenceInput(int register_length, int length, int start = 0);

}  // namespace sysid

#endif  // SYSID_KIT_JUDGEMENT_H_
