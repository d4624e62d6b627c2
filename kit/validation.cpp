/*
 * Runs an equation-error model over a record and scores how well it explains the output.
 * Simulation works from the input alone, while prediction uses the measured outputs and recovers
 * the noise recursively. The one-step prediction is derived from those errors, and the step
 * response is a simulation with a constant input; the frequency response comes directly from the
 * coefficients.
 */
#include "validation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sysid {

std::vector<double> SimulatedOutput(const EquationErrorPlant& model, const std::vector<double>& u,
                                    int n) {
  return SimulateEquationError({model.a, model.b, {}}, u, std::vector<double>(n, 0.0));
}

std::vector<double> PredictionErrors(const EquationErrorPlant& model, const std::vector<double>& u,
                                     const std::vector<double>& y) {
  const int n = static_cast<int>(y.size());
  std::vector<double> eps(n, 0.0);
  // Samples must go in increasing order, since the c terms read errors already stored; the k - j
  // >= 0 tests drop terms before time 0.
  for (int k = 0; k < n; ++k) {
    double value = y[k];
    for (int j = 1; j <= static_cast<int>(model.a.size()) && k - j >= 0; ++j) {
      value += model.a[j - 1] * y[k - j];
    }
    for (int j = 1; j <= static_cast<int>(model.b.size()) && k - j >= 0; ++j) {
      value -= model.b[j - 1] * u[k - j];
    }
    for (int j = 1; j <= static_cast<int>(model.c.size()) && k - j >= 0; ++j) {
      value -= model.c[j - 1] * eps[k - j];
    }
    eps[k] = value;
  }
  return eps;
}

std::vector<double> OneStepPrediction(const EquationErrorPlant& model, const std::vector<double>& u,
                                      const std::vector<double>& y) {
  // The buffer first holds the errors and is then turned into predictions in place.
  std::vector<double> prediction = PredictionErrors(model, u, y);
  for (std::size_t k = 0; k < y.size(); ++k) prediction[k] = y[k] - prediction[k];
  return prediction;
}

double FitPercent(const std::vector<double>& y, const std::vector<double>& yhat) {
  if (y.empty() || y.size() != yhat.size()) return std::numeric_limits<double>::quiet_NaN();
  double mean = 0.0;
  for (double value : y) mean += value;
  mean /= static_cast<double>(y.size());
  double error = 0.0, spread = 0.0;
  for (std::size_t k = 0; k < y.size(); ++k) {
    error += (y[k] - yhat[k]) * (y[k] - yhat[k]);
    spread += (y[k] - mean) * (y[k] - mean);
  }
  if (spread == 0.0) return std::numeric_limits<double>::quiet_NaN();
  // Both sums run over the same samples, so their count cancels. For y = 1..5 and yhat = 5..1 the
  // sums are 40 and 10, the ratio of roots is 2 and the fit is -100.
  return 100.0 * (1.0 - std::sqrt(error) / std::sqrt(spread));
}

std::vector<double> StepResponse(const EquationErrorPlant& model, int n) {
  return SimulatedOutput(model, std::vector<double>(n, 1.0), n);
}

std::complex<double> FrequencyResponse(const EquationErrorPlant& model, double omega) {
  // Powers of q^-1 = exp(-j omega).
  const std::complex<double> delay = std::polar(1.0, -omega);
  std::complex<double> numerator = 0.0, denominator = 1.0, power = 1.0;
  const std::size_t terms = std::max(model.a.size(), model.b.size());
  for (std::size_t j = 0; j < terms; ++j) {
    // Advancing the power before its use pairs coefficient j with q^-(j+1); A's leading 1 is
    // already in the denominator.
    power *= delay;
    if (j < model.a.size()) denominator += model.a[j] * power;
    if (j < model.b.size()) numerator += model.b[j] * power;
  }
  return numerator / denominator;
}

}  // namespace sysid
