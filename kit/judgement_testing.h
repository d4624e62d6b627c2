// File: judgement_testing.h
//
// The expectations that every program's judgement test shares: an estimated
// model whose fits on the validation record come close to the true model's,
// with standard errors that are numbers of a plausible size.

#ifndef SYSID_KIT_JUDGEMENT_TESTING_H_
#define SYSID_KIT_JUDGEMENT_TESTING_H_

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "judgement.h"

namespace sysid::testing {

// The fits within `margin` percentage points of the true model's, every
// standard error positive and below `largest_error`, and at least `within`
// parameters with the truth inside two of them.
inline void ExpectJudgedWell(const ModelJudgement& j, double margin, double largest_error,
                             int within) {
  SCOPED_TRACE(j.model);
  EXPECT_NEAR(j.fit_simulated, j.true_fit_simulated, margin);
  EXPECT_NEAR(j.fit_predicted, j.true_fit_predicted, margin);
  EXPECT_FALSE(j.singular);
  for (const ParameterJudgement& p : j.parameters) {
    SCOPED_TRACE(p.name);
    EXPECT_TRUE(std::isfinite(p.standard_error));
    EXPECT_GT(p.standard_error, 0.0);
    EXPECT_LT(p.standard_error, largest_error);
  }
  EXPECT_GE(j.WithinTwoSigmaCount(), within);
  EXPECT_EQ(j.validation_length, static_cast<int>(j.validation_output.size()));
}

// The standard deviation of `values` about their mean.
inline double StandardDeviation(const std::vector<double>& values) {
  double mean = 0.0;
  for (double v : values) mean += v;
  mean /= static_cast<double>(values.size());
  double sum = 0.0;
  for (double v : values) sum += (v - mean) * (v - mean);
  return std::sqrt(sum / static_cast<double>(values.size() - 1));
}

}  // namespace sysid::testing

#endif  // SYSID_KIT_JUDGEMENT_TESTING_H_
