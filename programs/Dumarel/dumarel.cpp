/*
 * Simulates a first-order plant whose parameters switch, then follows them with forgetting-factor
 * least squares. Estimate reads u and v, builds y from them and collects the estimate after each
 * step; the whole list goes to the result file and the last entry to the console. RunDumarel wraps
 * this in RunConsoleMethod, which supplies the exit status.
 */
#include "dumarel.h"

#include <ostream>
#include <string>
#include <vector>

#include "console.h"
#include "small_matrix.h"
#include "signal_file.h"
#include "text_file.h"
#include "text.h"

namespace sysid::dumarel {

std::vector<double> SimulateSwitchingPlant(std::span<const double> u, std::span<const double> v,
                                           int switch_sample) {
  std::vector<double> y(v.size());
  if (v.empty()) return y;
  y[0] = v[0];
  for (std::size_t k = 1; k < v.size(); ++k) {
    // The signed cast keeps the comparison signed, so a switch_sample of 0 or less means the later
    // parameters hold from the start. With 300, k = 299 is the last sample of the old plant.
    const bool before = static_cast<std::ptrdiff_t>(k) < switch_sample;
    const double a = before ? kTrueParametersBeforeSwitch.a : kTrueParametersAfterSwitch.a;
    const double b = before ? kTrueParametersBeforeSwitch.b : kTrueParametersAfterSwitch.b;
    y[k] = -a * y[k - 1] + b * u[k - 1] + v[k];
  }
  return y;
}

ForgettingFactorRls::ForgettingFactorRls(const ForgettingFactorSettings& settings)
    : lambda_(settings.lambda),
      theta_(settings.theta0),
      p_{settings.p0, 0.0, 0.0, settings.p0} {}

void ForgettingFactorRls::Update(const double phi[2], double target) {
  ForgettingFactorStep<2>(lambda_, phi, target, theta_.data(), p_);
}

// The last step reads y[steps + 1] and u[steps], so y needs at least steps + 2 values and u steps
// + 1. For 900 steps that is y[901], within the 1000 samples read.
std::vector<std::array<double, 2>> ForgettingFactorTrajectory(std::span<const double> u,
                                                              std::span<const double> y, int steps,
                                                              const ForgettingFactorSettings& settings) {
  ForgettingFactorRls rls(settings);
  std::vector<std::array<double, 2>> trajectory(steps);
  for (int k = 0; k < steps; ++k) {
    // Starting at t = 2 makes the first regressor (-y[1], u[1]); y[0] enters only through the
    // simulation.
    const int t = k + 2;
    const double phi[2] = {-y[t - 1], u[t - 1]};
    rls.Update(phi, y[t]);
    trajectory[k] = rls.theta();
  }
  return trajectory;
}

namespace {

constexpr int kSamples = 1000;
constexpr int kSteps = kDumarelSteps;
constexpr double kFinalA = kTrueParametersAfterSwitch.a;
constexpr double kFinalB = kTrueParametersAfterSwitch.b;
constexpr const char* kResultFile = "递推结果.txt";

void Estimate(const std::filesystem::path& dir, std::ostream& out) {
  const std::vector<double> u = ReadSignalValues(dir, "m.txt", kSamples);
  const std::vector<double> v = ReadSignalValues(dir, "whitenoise.txt", kSamples);
  const std::vector<double> y = SimulateSwitchingPlant(u, v);
  const std::vector<std::array<double, 2>> estimates = ForgettingFactorTrajectory(u, y, kSteps);

  std::string trajectory;
  for (const std::array<double, 2>& theta : estimates) {
    StrAppendFormat(trajectory, "%lf    %lf    \n", theta[0], theta[1]);
  }
  const std::array<double, 2>& theta = estimates.back();
  // The file is written before anything goes to the console, so a file that cannot be created
  // leaves the console empty. Taking the last estimate above relies on at least one step having
  // run.
  WriteTextFile(dir, kResultFile, trajectory);
  out << ToOutputText(StrFormat("%lf   %lf   \n误差:\n%lf   %lf   ", theta[0], theta[1],
                                theta[0] - kFinalA, theta[1] - kFinalB));
}

}  // namespace

int RunDumarel(const std::filesystem::path& dir, std::ostream& out, std::ostream& err) {
  return RunConsoleMethod(Estimate, dir, out, err);
}

}  // namespace sysid::dumarel
