#include "dumarel.h"

#include <ostream>
#include <string>
#include <vector>

#include "console.h"
#include "matrix.h"
#include "signal_file.h"
#include "text_file.h"
#include "text.h"

namespace sysid::dumarel {
namespace {

constexpr int kSamples = 1000;
constexpr int kSteps = kDumarelSteps;
constexpr double kLambda = 0.99;
constexpr double kFinalA = kTrueParametersAfterSwitch.a;
constexpr double kFinalB = kTrueParametersAfterSwitch.b;
constexpr const char* kResultFile = "递推结果.txt";

std::vector<double> SimulatePlant(const std::vector<double>& u, const std::vector<double>& v) {
  std::vector<double> y(kSamples);
  y[0] = v[0];
  for (int k = 1; k < kSamples; ++k) {
    const double a = k < kSwitchSample ? kTrueParametersBeforeSwitch.a : kFinalA;
    const double b = k < kSwitchSample ? kTrueParametersBeforeSwitch.b : kFinalB;
    y[k] = -a * y[k - 1] + b * u[k - 1] + v[k];
  }
  return y;
}

void Estimate(const std::filesystem::path& dir, std::ostream& out) {
  const std::vector<double> u = ReadSignalValues(dir, "m.txt", kSamples);
  const std::vector<double> v = ReadSignalValues(dir, "whitenoise.txt", kSamples);
  const std::vector<double> y = SimulatePlant(u, v);

  double theta[2] = {0.0, 0.0};
  double p[4] = {1000.0 * 1000.0, 0.0, 0.0, 1000.0 * 1000.0};
  std::string trajectory;
  for (int k = 0; k < kSteps; ++k) {
    const int t = k + 2;
    const double phi[2] = {-y[t - 1], u[t - 1]};
    double r[2], g[2], m[4];
    matmul(phi, p, 1, 2, 2, r);
    const double s = r[0] * phi[0] + r[1] * phi[1];
    matmul(p, phi, 2, 2, 1, g);
    const double gain[2] = {g[0] / (kLambda + s), g[1] / (kLambda + s)};
    matmul(g, r, 2, 1, 2, m);
    for (int i = 0; i < 4; ++i) {
      p[i] = p[i] - m[i] / (kLambda + s);
      p[i] = p[i] / kLambda;
    }
    double prediction;
    matmul(phi, theta, 1, 2, 1, &prediction);
    for (int i = 0; i < 2; ++i) theta[i] = theta[i] + gain[i] * (y[t] - prediction);
    trajectory += StrFormat("%lf    %lf    \n", theta[0], theta[1]);
  }

  WriteTextFile(dir, kResultFile, trajectory);
  out << ToOutputText(StrFormat("%lf   %lf   \n误差:\n%lf   %lf   ", theta[0], theta[1],
                                theta[0] - kFinalA, theta[1] - kFinalB));
}

}  // namespace

int RunDumarel(const std::filesystem::path& dir, std::ostream& out, std::ostream& err) {
  return RunConsoleMethod(Estimate, dir, out, err);
}

}  // namespace sysid::dumarel
