// File: judgement_testing.h
//
// The expectations that every program's judgement test shares: an estimated
// model whose fits on the validation record come close to the true model's,
// with standard errors that are numbers of a plausible size.

#ifndef SYSID_KIT_JUDGEMENT_TESTING_H_
#define SYSID_KIT_JUDGEMENT_TESTING_H_

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "judgement.h"
#include "testing/temp_dir.h"
#include "text.h"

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

// The last `count` numbers of `text` (white-space separated; other tokens
// skipped), for comparing a judged estimate with a program's result file.
inline std::vector<double> LastNumbers(const std::string& text, std::size_t count) {
  std::vector<double> numbers;
  std::istringstream in(text);
  std::string token;
  while (in >> token) {
    const std::size_t colon = token.find_last_of(":=");
    if (colon != std::string::npos) token = token.substr(colon + 1);
    char* end = nullptr;
    const double value = std::strtod(token.c_str(), &end);
    if (!token.empty() && *end == '\0') numbers.push_back(value);
  }
  if (numbers.size() < count) return numbers;
  return {numbers.end() - static_cast<std::ptrdiff_t>(count), numbers.end()};
}

// The judged estimates against those a program wrote with six decimals (or
// six significant digits, `tolerance` then larger).
inline void ExpectEstimatesWritten(const ModelJudgement& j, const std::vector<double>& written,
                                   double tolerance = 5.0000001e-7) {
  SCOPED_TRACE(j.model);
  ASSERT_EQ(written.size(), j.parameters.size());
  for (std::size_t i = 0; i < written.size(); ++i) {
    SCOPED_TRACE(j.parameters[i].name);
    EXPECT_NEAR(j.parameters[i].estimate, written[i], tolerance);
  }
}

// A console program run in a fresh folder on `records` (written under the
// names the program reads): its status, the last `count` numbers of its
// result file, and the records as the judgement's RecordsIn reads them back.
struct ProgramRun {
  int status = -1;
  std::vector<double> written;
  ProgramRecords read_back;
};
using ProgramFunction =
    std::function<int(const std::filesystem::path&, std::ostream&, std::ostream&)>;
inline ProgramRun RunProgramOn(const ProgramRecords& records, const char* input_name,
                               const char* noise_name, const ProgramFunction& program,
                               const char* result_name, std::size_t count,
                               const std::function<ProgramRecords(const std::filesystem::path&)>&
                                   records_in) {
  TempDir dir;
  WriteFile(OutputPath(dir.path(), input_name), SignalText(records.input));
  WriteFile(OutputPath(dir.path(), noise_name), SignalText(records.noise));
  std::ostringstream out, err;
  ProgramRun run;
  run.status = program(dir.path(), out, err);
  run.written = LastNumbers(ReadFile(OutputPath(dir.path(), result_name)), count);
  run.read_back = records_in(dir.path());
  return run;
}

// The run ended well, RecordsIn read back what was written, and the judged
// estimates are those of the result file.
inline void ExpectTheProgramsOwn(const ProgramRun& run, const ProgramRecords& records,
                                 const ModelJudgement& judged_read_back) {
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.read_back.input, records.input);
  EXPECT_EQ(run.read_back.noise, records.noise);
  ExpectEstimatesWritten(judged_read_back, run.written);
}

// For each parameter, the standard deviation of its estimate over `runs`
// judgements (seeds 1 .. runs) divided by its mean standard error.
inline std::vector<double> SpreadOverStandardError(
    int runs, const std::function<ModelJudgement(std::uint64_t seed)>& judge) {
  std::vector<std::vector<double>> estimates;
  std::vector<double> mean_error;
  for (int run = 1; run <= runs; ++run) {
    const ModelJudgement j = judge(static_cast<std::uint64_t>(run));
    estimates.resize(j.parameters.size());
    mean_error.resize(j.parameters.size(), 0.0);
    for (std::size_t i = 0; i < j.parameters.size(); ++i) {
      estimates[i].push_back(j.parameters[i].estimate);
      mean_error[i] += j.parameters[i].standard_error / runs;
    }
  }
  std::vector<double> ratios;
  for (std::size_t i = 0; i < estimates.size(); ++i) {
    ratios.push_back(StandardDeviation(estimates[i]) / mean_error[i]);
  }
  return ratios;
}

}  // namespace sysid::testing

#endif  // SYSID_KIT_JUDGEMENT_TESTING_H_
