// File: multi_step_testing.h
//
// What the tests of Fenoval and Hollane share: a run read back, the checks of
// its files and console that hold for both configurations, and a coloured
// noise whose stage-3 estimate can be computed directly.

#ifndef SYSID_PROGRAMS_FENOVAL_MULTI_STEP_TESTING_H_
#define SYSID_PROGRAMS_FENOVAL_MULTI_STEP_TESTING_H_

#include <array>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "multi_step.h"
#include "signal_generators.h"
#include "testing/printed_numbers.h"
#include "testing/temp_dir.h"

namespace sysid::testing {

using ::sysid::fenoval::kImpulseTerms;
using ::sysid::fenoval::kMultiStepInputFile;
using ::sysid::fenoval::MultiStepConfig;
using ::sysid::fenoval::RunMultiStep;

inline constexpr double kNoiseFilterD1 = 1.0;
inline constexpr double kNoiseFilterD2 = 0.41;

struct MultiStepRun {
  int status = 0;
  std::string console, err, impulse, result;
  std::vector<double> plant, noise;  // the printed estimates of stages 2 and 3
};

// Writes u to "M.txt" and w to the configuration's noise file, each followed
// by a token that is not a number (beyond the record, never to be read).
inline void WriteMultiStepInputs(const MultiStepConfig& config, const std::filesystem::path& dir,
                                 const std::vector<double>& u, const std::vector<double>& w) {
  WriteFile(dir / kMultiStepInputFile, SignalText(u) + "end\n");
  WriteFile(dir / config.noise_file, SignalText(w) + "end\n");
}

inline MultiStepRun RunMultiStepIn(const MultiStepConfig& config, const std::filesystem::path& dir) {
  std::ostringstream out, err;
  MultiStepRun run;
  run.status = RunMultiStep(config, dir, out, err);
  run.console = out.str();
  run.err = err.str();
  const auto contents = [&dir](const char* name) {
    return std::filesystem::is_regular_file(dir / name) ? ReadFile(dir / name) : std::string();
  };
  run.impulse = contents(config.impulse_file);
  run.result = contents(config.result_file);
  const std::vector<double> printed = PrintedNumbers(run.console);
  const auto p = static_cast<std::size_t>(config.plant_parameters);
  if (printed.size() == p + 4) {
    run.plant.assign(printed.begin(), printed.begin() + p);
    run.noise.assign(printed.begin() + p + 1, printed.begin() + p + 3);
  }
  return run;
}

// What every good run shows: 51 impulse-response lines, the console and
// result layouts, the same estimates on both, and error sums that match the
// printed estimates against `plant_truth` and (1.0, 0.41).
inline void ExpectCompleteRun(const MultiStepConfig& config, const MultiStepRun& run,
                              const std::vector<double>& plant_truth) {
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  std::string impulse, console, result;
  for (int j = 0; j < kImpulseTerms; ++j) impulse += "#\n";
  for (int i = 0; i < config.plant_parameters; ++i) {
    console += "#\n";
    result += "#  ";
  }
  console += "误差平方和:#\n#\n#\n误差平方和为：#\n";
  result += "\n#  #  ";  // no line end after the noise filter
  EXPECT_EQ(NumberSkeleton(run.impulse), impulse);
  EXPECT_EQ(NumberSkeleton(run.console), console);
  EXPECT_EQ(NumberSkeleton(run.result), result);

  std::vector<double> estimates = run.plant;
  estimates.insert(estimates.end(), run.noise.begin(), run.noise.end());
  EXPECT_EQ(PrintedNumbers(run.result), estimates);

  ASSERT_EQ(run.plant.size(), plant_truth.size());
  double plant_error = 0.0;
  for (std::size_t i = 0; i < plant_truth.size(); ++i) {
    plant_error += (run.plant[i] - plant_truth[i]) * (run.plant[i] - plant_truth[i]);
  }
  const double noise_error = (run.noise[0] - kNoiseFilterD1) * (run.noise[0] - kNoiseFilterD1) +
                             (run.noise[1] - kNoiseFilterD2) * (run.noise[1] - kNoiseFilterD2);
  const std::vector<double> printed = PrintedNumbers(run.console);
  EXPECT_NEAR(printed[plant_truth.size()], plant_error, 1e-5);
  EXPECT_NEAR(printed.back(), noise_error, 1e-5);
}

// The white noise from which the noise filter makes `e`:
// w(k) = e(k) + 1.0 e(k-1) + 0.41 e(k-2).
inline std::vector<double> WhiteNoiseMaking(const std::vector<double>& e) {
  std::vector<double> w(e.size());
  for (std::size_t k = 0; k < e.size(); ++k) {
    w[k] = e[k] + (k >= 1 ? kNoiseFilterD1 * e[k - 1] : 0.0) +
           (k >= 2 ? kNoiseFilterD2 * e[k - 2] : 0.0);
  }
  return w;
}

// The input of the tests: one period of the register-length-10 M-sequence,
// 1023 values.
inline std::vector<double> MSequenceInput() {
  const std::vector<int> m = MSequenceValues(10);
  return {m.begin(), m.end()};
}

// A fresh folder, in the UTF-8 setting, for runs of one configuration.
template <const MultiStepConfig& config>
class MultiStepFolderTest : public ::testing::Test {
 protected:
  void WriteInputs(const std::vector<double>& u, const std::vector<double>& w) {
    WriteMultiStepInputs(config, dir_.path(), u, w);
  }
  MultiStepRun Run() { return RunMultiStepIn(config, dir_.path()); }

  ScopedEnv utf8_{"SYSID_ENCODING", "UTF-8"};
  TempDir dir_;
};

// A coloured noise whose first stage-3 equation weighs in the estimate:
// e(0) = 1, e(1) = 3, then white noise of variance 0.01.
inline std::vector<double> NoiseWithStrongStart(int length) {
  std::vector<double> e = WhiteNoiseValues(length, 0, 0.01);
  e[0] = 1.0;
  e[1] = 3.0;
  return e;
}

// Stage 3 solved directly: recursive least squares from 0 with P = 10^6 I is
// the least-squares solution with the prior 10^-6 I,
// (10^-6 I + sum phi phi^T)^-1 sum phi t, over the regressors (r0, 0),
// (-e(1), -e(0)), (-e(2), -e(1)), ... and the targets e(1) .. e(steps).
inline std::array<double, 2> NoiseFilterReference(const std::vector<double>& e, double r0,
                                                  int steps) {
  double a11 = 1e-6, a12 = 0.0, a22 = 1e-6, b1 = 0.0, b2 = 0.0;
  for (int k = 0; k < steps; ++k) {
    const double phi1 = k == 0 ? r0 : -e[k];
    const double phi2 = k == 0 ? 0.0 : -e[k - 1];
    a11 += phi1 * phi1;
    a12 += phi1 * phi2;
    a22 += phi2 * phi2;
    b1 += phi1 * e[k + 1];
    b2 += phi2 * e[k + 1];
  }
  const double det = a11 * a22 - a12 * a12;
  return {(a22 * b1 - a12 * b2) / det, (a11 * b2 - a12 * b1) / det};
}

// Runs `config` on the input u and the coloured noise e of
// NoiseWithStrongStart, and expects the stage-3 estimates that the first
// regressor (r0, 0) gives, which differ from those of (other_r0, 0).
inline void ExpectFirstNoiseRegressor(const MultiStepConfig& config,
                                      const std::filesystem::path& dir,
                                      const std::vector<double>& e, double r0, double other_r0) {
  const MultiStepRun run = RunMultiStepIn(config, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run.noise.size(), 2u);
  const auto expected = NoiseFilterReference(e, r0, config.recursive_steps);
  const auto other = NoiseFilterReference(e, other_r0, config.recursive_steps);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(run.noise[i], expected[i], 1e-5) << i;
    EXPECT_GT(std::abs(run.noise[i] - other[i]), 1e-3) << i;  // the fixture tells the two apart
  }
}

}  // namespace sysid::testing

#endif  // SYSID_PROGRAMS_FENOVAL_MULTI_STEP_TESTING_H_
