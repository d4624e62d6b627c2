// File: validation.h
//
// An identified equation-error model judged on a record it was not fitted
// to (the validation record): its simulated output from the input alone, its
// one-step-ahead prediction from the measured past, how much of the output's
// variation each explains, and its step and frequency responses.
//
//   A(q) y(k) = B(q) u(k) + C(q) e(k),   A = 1 + a1 q^-1 + ...,
//   B = b1 q^-1 + ...,   C = 1 + c1 q^-1 + ...
//
// Values before time 0 count as 0, as in the simulation of the plants.

#ifndef SYSID_KIT_VALIDATION_H_
#define SYSID_KIT_VALIDATION_H_

#include <complex>
#include <vector>

#include "equation_error.h"

namespace sysid {

// y(0) .. y(n-1) of the model driven by u alone (no noise): what the model
// says the output is, without looking at the measured output.
[[nodiscard]] std::vector<double> SimulatedOutput(const EquationErrorPlant& model,
                                                  const std::vector<double>& u, int n);

// The one-step prediction errors eps(k) = y(k) - yhat(k | k-1): C(q) eps =
// A(q) y - B(q) u, so that for the true model they are the noise e itself.
// n = y.size(); u holds at least n values.
[[nodiscard]] std::vector<double> PredictionErrors(const EquationErrorPlant& model,
                                                   const std::vector<double>& u,
                                                   const std::vector<double>& y);

// yhat(k | k-1) = y(k) - eps(k).
[[nodiscard]] std::vector<double> OneStepPrediction(const EquationErrorPlant& model,
                                                    const std::vector<double>& u,
                                                    const std::vector<double>& y);

// The fit in percent, 100 (1 - |y - yhat| / |y - mean(y)|): 100 for a perfect
// model, 0 for the mean alone, negative for a model worse than the mean.
// NaN when y is constant or the lengths differ.
[[nodiscard]] double FitPercent(const std::vector<double>& y, const std::vector<double>& yhat);

// The output of the noise-free model for a unit step at time 0, k = 0 .. n-1.
[[nodiscard]] std::vector<double> StepResponse(const EquationErrorPlant& model, int n);

// B(z) / A(z) at z = exp(j omega), omega in radians per sample (0 .. pi, pi
// being the Nyquist frequency).
[[nodiscard]] std::complex<double> FrequencyResponse(const EquationErrorPlant& model,
                                                     double omega);

}  // namespace sysid

#endif  // SYSID_KIT_VALIDATION_H_
