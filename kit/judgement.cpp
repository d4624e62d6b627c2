/*
 * Judges an estimated model against the true plant and supplies the numerical helpers for
 * preparing such estimates. JudgeModel first compares the parameters, then simulates a fresh
 * validation record from the true plant, and derives the fits, residual tests and response curves
 * from that record and the two models. The remaining functions multiply polynomials in q^-1, build
 * regressor matrices, form residuals and covariances, and produce input and noise sequences;
 * matrices are row-major throughout.
 */
#include "judgement.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "matrix.h"
#include "seeded_noise.h"
#include "signal_generators.h"
#include "text.h"
#include "validation.h"

namespace sysid {
namespace {

std::vector<FrequencyPoint> FrequencyCurve(const EquationErrorPlant& model) {
  std::vector<FrequencyPoint> curve;
  for (int i = 0; i < kFrequencyPoints; ++i) {
    // Dividing by one less than the number of points puts both 0 and pi on the grid: 5 points
    // would lie pi/4 apart. There must be at least two points.
    const double omega = std::numbers::pi * i / (kFrequencyPoints - 1);
    const std::complex<double> h = FrequencyResponse(model, omega);
    curve.push_back({omega, std::abs(h), std::arg(h)});
  }
  return curve;
}

}  // namespace

int ModelJudgement::WithinTwoSigmaCount() const {
  int count = 0;
  for (const ParameterJudgement& p : parameters) count += p.within_two_sigma ? 1 : 0;
  return count;
}

ModelJudgement JudgeModel(const ModelToJudge& model) {
  ModelJudgement j;
  j.model = model.model;
  j.truth = model.truth;
  j.estimate = model.estimate;
  j.lesson = model.lesson;
  j.noise_variance_estimate = model.uncertainty.noise_variance;
  j.singular = model.uncertainty.singular;
  for (std::size_t i = 0; i < model.estimates.size(); ++i) {
    ParameterJudgement p;
    p.name = i < model.parameter_names.size() ? model.parameter_names[i] : "";
    // Read without a bounds check, unlike the name and the standard error: true_values must be at
    // least as long as estimates.
    p.truth = model.true_values[i];
    p.estimate = model.estimates[i];
    // NaN marks a missing standard error, so the parameter still gets its entry.
    p.standard_error = i < model.uncertainty.standard_errors.size()
                           ? model.uncertainty.standard_errors[i]
                           : std::nan("");
    p.within_two_sigma = WithinTwoStandardErrors(p.estimate, p.truth, p.standard_error);
    j.parameters.push_back(p);
  }

  // The validation record: the same plant and input, a new draw of the noise.
  const std::vector<double>& u = model.validation_input;
  const int n = static_cast<int>(u.size());
  j.validation_seed = model.seed;
  j.validation_length = n;
  j.validation_input = u;
  j.validation_output =
      SimulateEquationError(model.truth, u, SeededWhiteNoise(model.seed, n, 0.0, model.noise_variance));
  // A reference into j, so validation_output must not be replaced or resized while the lines below
  // use y.
  const std::vector<double>& y = j.validation_output;

  j.simulated = SimulatedOutput(model.estimate, u, n);
  j.prediction_errors = PredictionErrors(model.estimate, u, y);
  j.predicted = OneStepPrediction(model.estimate, u, y);
  j.fit_simulated = FitPercent(y, j.simulated);
  j.fit_predicted = FitPercent(y, j.predicted);
  // The true plant is scored on the same record, so the estimate's fit can be read against what
  // the noise leaves attainable.
  j.true_fit_simulated = FitPercent(y, SimulatedOutput(model.truth, u, n));
  j.true_fit_predicted = FitPercent(y, OneStepPrediction(model.truth, u, y));

  j.autocorrelation = AutocorrelationTest(j.prediction_errors);
  j.cross_correlation = CrossCorrelationTest(j.prediction_errors, u);
  j.ljung_box = LjungBox(j.prediction_errors, kResidualLags, model.noise_parameters);

  j.step_estimated = StepResponse(model.estimate, kStepResponseLength);
  j.step_true = StepResponse(model.truth, kStepResponseLength);
  j.frequency_estimated = FrequencyCurve(model.estimate);
  j.frequency_true = FrequencyCurve(model.truth);
  return j;
}

// Divides by n - 1, so at least two values are needed; a single one gives 0/0, which is NaN. For
// {1, 3} the mean is 2, the squares sum to 2 and the result is 2.
double SampleVariance(const std::vector<double>& values) {
  const double n = static_cast<double>(values.size());
  double mean = 0.0;
  for (double value : values) mean += value;
  mean /= n;
  double sum = 0.0;
  for (double value : values) sum += (value - mean) * (value - mean);
  return sum / (n - 1.0);
}

// Neither argument holds its leading 1, and the result omits it too. For a = {0.5} and d = {-0.2}
// the full product is {1, 0.3, -0.1}, returned as {0.3, -0.1}.
std::vector<double> MonicTimesMonic(const std::vector<double>& a, const std::vector<double>& d) {
  // (1 + a1 q^-1 + ...)(1 + d1 q^-1 + ...), the leading 1 left out.
  std::vector<double> full_a = {1.0}, full_d = {1.0};
  full_a.insert(full_a.end(), a.begin(), a.end());
  full_d.insert(full_d.end(), d.begin(), d.end());
  std::vector<double> product(full_a.size() + full_d.size() - 1, 0.0);
  for (std::size_t i = 0; i < full_a.size(); ++i) {
    for (std::size_t k = 0; k < full_d.size(); ++k) product[i + k] += full_a[i] * full_d[k];
  }
  return {product.begin() + 1, product.end()};
}

// Only d has an implied leading 1. For d = {0.5} and b = {2, 1} the result is {2, 2, 0.5}, its
// first entry belonging to q^-1.
std::vector<double> MonicTimesDelayed(const std::vector<double>& d, const std::vector<double>& b) {
  // (1 + d1 q^-1 + ...)(b1 q^-1 + ...), from the coefficient of q^-1 on.
  std::vector<double> full_d = {1.0};
  full_d.insert(full_d.end(), d.begin(), d.end());
  // Without this, an empty b would yield d.size() zeros instead of no coefficients.
  if (b.empty()) return {};
  std::vector<double> product(full_d.size() + b.size() - 1, 0.0);
  for (std::size_t i = 0; i < full_d.size(); ++i) {
    for (std::size_t k = 0; k < b.size(); ++k) product[i + k] += full_d[i] * b[k];
  }
  return product;
}

// Row r belongs to time first_time + r. Columns run through the signals within each lag: two
// signals and order 2 give s0(t-1), s1(t-1), s0(t-2), s1(t-2). With order at least 1, each signal
// must reach time first_time + rows - 2; times before 0 count as zero.
std::vector<double> LagRegressors(const std::vector<LaggedSignal>& signals, int first_time,
                                  int rows, int order) {
  const int m = static_cast<int>(signals.size());
  const int p = m * order;
  std::vector<double> phi(static_cast<std::size_t>(rows) * p, 0.0);
  for (int r = 0; r < rows; ++r) {
    for (int lag = 1; lag <= order; ++lag) {
      const int t = first_time + r - lag;
      for (int s = 0; s < m; ++s) {
        const double value = t < 0 ? 0.0 : (*signals[s].values)[t];
        phi[static_cast<std::size_t>(r) * p + (lag - 1) * m + s] =
            signals[s].negated ? -value : value;
      }
    }
  }
  return phi;
}

// y[r] must belong to row r of phi, so a caller whose rows start at a later time passes y cut to
// match.
std::vector<double> Residuals(const std::vector<double>& phi, int rows, int p,
                              const std::vector<double>& y, const std::vector<double>& theta) {
  const std::vector<double> fitted = MatrixProduct(phi, theta, rows, p, 1);
  std::vector<double> residuals(rows);
  for (int r = 0; r < rows; ++r) residuals[r] = y[r] - fitted[r];
  return residuals;
}

EstimateUncertainty LeastSquaresUncertaintyOf(const std::vector<double>& phi, int rows, int p,
                                              const std::vector<double>& y,
                                              const std::vector<double>& theta) {
  return LeastSquaresUncertainty(phi, rows, p, Residuals(phi, rows, p, y, theta));
}

// Computes M S M', which is the covariance of M x when S is the covariance of x; both matrices are
// p by p.
std::vector<double> Sandwich(const std::vector<double>& m, const std::vector<double>& s, int p) {
  return MatrixProduct(MatrixProduct(m, s, p, p, p), Transpose(m, p, p), p, p, p);
}

// Sends each value through twelve-decimal text and back, giving what a reader of such text would
// get: 0.1234567890126 becomes 0.123456789013.
std::vector<double> WhiteNoiseAsWritten(int length, double mean, double variance) {
  std::vector<double> values = WhiteNoiseValues(length, mean, variance);
  for (double& value : values) value = std::strtod(StrFormat("%.12f", value).c_str(), nullptr);
  return values;
}

// Repeats the period as often as length requires, beginning at entry start, which must not be
// negative. With 7 values in the period and start 5, the entries taken are 5, 6, 0, 1 and so on.
std::vector<double> MSequenceInput(int register_length, int length, int start) {
  const std::vector<int> period = MSequenceValues(register_length);
  std::vector<double> u(length);
  for (int i = 0; i < length; ++i) u[i] = period[(start + i) % period.size()];
  return u;
}

}  // namespace sysid
