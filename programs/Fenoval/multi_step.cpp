#include "multi_step.h"

#include <algorithm>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>

#include "console.h"
#include "signal_file.h"
#include "small_matrix.h"
#include "text_file.h"
#include "text.h"

namespace sysid::fenoval {
namespace {

// Output lags of the plant model; the rest of its parameters are input lags.
constexpr int kOutputLags = 3;
constexpr int kMaxParameters = 6;
constexpr int kNoiseParameters = 2;
// The stage-1 equation i has the target y(i + 49) and the inputs u(i + 50 - j).
constexpr int kFirstImpulseTarget = 49;
constexpr double kInitialCovariance = 1000.0 * 1000.0;

static_assert(kPlantTruth.size() == kMaxParameters && kNoiseFilterTruth.size() == kNoiseParameters);

struct Records {
  std::vector<double> u, w;
};

Records ReadRecords(const MultiStepConfig& config, const std::filesystem::path& dir) {
  const auto count = static_cast<std::size_t>(config.record_length);
  SignalFileContents input = ReadSignalFile(OutputPath(dir, kMultiStepInputFile), count);
  SignalFileContents noise = ReadSignalFile(OutputPath(dir, config.noise_file), count);
  const std::string input_problem =
      DescribeShortfall(kMultiStepInputFile, input, count, NumberKind::kReal);
  const std::string noise_problem =
      DescribeShortfall(config.noise_file, noise, count, NumberKind::kReal);
  // Both files are opened before either is read; read alternately, the file
  // that runs out of good numbers first is the one that fails.
  bool noise_fails_first = false;
  if (!input.opened || !noise.opened) {
    noise_fails_first = input.opened;
  } else if (config.reading == ReadingOrder::kAlternating) {
    noise_fails_first = noise.values.size() < input.values.size();
  }
  const std::string& first = noise_fails_first ? noise_problem : input_problem;
  const std::string& second = noise_fails_first ? input_problem : noise_problem;
  if (!first.empty()) throw RunError(first);
  if (!second.empty()) throw RunError(second);
  return {std::move(input.values), std::move(noise.values)};
}

// x(k), or 0 before the record.
double Past(const std::vector<double>& x, int k) { return k < 0 ? 0.0 : x[k]; }

// e = w / (1 + z^-1 + 0.41 z^-2), from e(0) = w(0).
std::vector<double> ColouredNoise(const std::vector<double>& w) {
  std::vector<double> e(w.size());
  e[0] = w[0];
  for (int k = 1; k < static_cast<int>(w.size()); ++k) {
    e[k] = -1.0 * Past(e, k - 1) - 0.41 * Past(e, k - 2) + w[k];
  }
  return e;
}

// The plant from y(0) = e(0).
std::vector<double> SimulatePlant(const std::vector<double>& u, const std::vector<double>& e) {
  std::vector<double> y(u.size());
  y[0] = e[0];
  for (int k = 1; k < static_cast<int>(u.size()); ++k) {
    y[k] = -0.9 * Past(y, k - 1) - 0.15 * Past(y, k - 2) - 0.02 * Past(y, k - 3) +
           0.7 * Past(u, k - 1) - 1.5 * Past(u, k - 2) + e[k];
  }
  return y;
}

// One step of recursive least squares on N parameters: the regressor phi, the
// target, the estimate theta and the covariance P (N x N), both updated.
template <int N>
void RecursiveStepOf(const double* phi, double target, double* theta, double* p) {
  double phi_p[N], p_phi[N], gain[N], outer[N * N];
  SmallMatmul<1, N, N>(phi, p, phi_p);
  const double s = SmallDot<N>(phi_p, phi);
  const double gamma = 1.0 / (s + 1.0);
  SmallMatmul<N, N, 1>(p, phi, p_phi);
  for (int i = 0; i < N; ++i) gain[i] = gamma * p_phi[i];
  const double prediction = SmallDot<N>(phi, theta);
  const double error = target - prediction;
  for (int i = 0; i < N; ++i) theta[i] = theta[i] + error * gain[i];
  SmallMatmul<N, 1, N>(p_phi, phi_p, outer);
  for (int i = 0; i < N * N; ++i) p[i] = p[i] - outer[i] / (1.0 + s);
}

// The step for the n parameters of a stage, 1 <= n <= kMaxParameters.
void RecursiveStep(const double* phi, double target, double* theta, double* p, int n) {
  static_assert(kMaxParameters == 6);
  switch (n) {
    case 1:
      return RecursiveStepOf<1>(phi, target, theta, p);
    case 2:
      return RecursiveStepOf<2>(phi, target, theta, p);
    case 3:
      return RecursiveStepOf<3>(phi, target, theta, p);
    case 4:
      return RecursiveStepOf<4>(phi, target, theta, p);
    case 5:
      return RecursiveStepOf<5>(phi, target, theta, p);
    default:
      return RecursiveStepOf<6>(phi, target, theta, p);
  }
}

// theta = 0 and P = 10^6 I for n parameters.
void StartRecursion(double* theta, double* p, int n) {
  for (int i = 0; i < n; ++i) theta[i] = 0.0;
  for (int i = 0; i < n * n; ++i) p[i] = i % (n + 1) == 0 ? kInitialCovariance : 0.0;
}

// Stage 2: the regressor of the target y(t) is (-y(t-1), -y(t-2), -y(t-3),
// u(t-1), u(t-2)[, u(t-3)]).
std::vector<double> EstimatePlant(const MultiStepConfig& config, const std::vector<double>& u,
                                  const std::vector<double>& y,
                                  std::vector<double>* final_p = nullptr) {
  const int n = config.plant_parameters;
  double theta[kMaxParameters], p[kMaxParameters * kMaxParameters], phi[kMaxParameters];
  StartRecursion(theta, p, n);
  for (int t = 1; t <= config.recursive_steps; ++t) {
    for (int j = 0; j < kOutputLags; ++j) phi[j] = t - 1 - j < 0 ? 0.0 : -y[t - 1 - j];
    for (int j = kOutputLags; j < n; ++j) phi[j] = Past(u, t - 1 - (j - kOutputLags));
    RecursiveStep(phi, y[t], theta, p, n);
  }
  if (final_p != nullptr) final_p->assign(p, p + n * n);
  return {theta, theta + n};
}

// Stage 3 on the noise sequence itself: the first regressor is (r0, 0), every
// later one (-e(k+1), -e(k)).
std::vector<double> EstimateNoiseFilter(const MultiStepConfig& config, const std::vector<double>& e,
                                        double r0, std::vector<double>* final_p = nullptr) {
  double theta[kNoiseParameters], p[kNoiseParameters * kNoiseParameters];
  StartRecursion(theta, p, kNoiseParameters);
  double phi[kNoiseParameters] = {r0, 0.0};
  for (int k = 0; k < config.recursive_steps; ++k) {
    RecursiveStep(phi, e[k + 1], theta, p, kNoiseParameters);
    phi[0] = -e[k + 1];
    phi[1] = -e[k];
  }
  if (final_p != nullptr) final_p->assign(p, p + kNoiseParameters * kNoiseParameters);
  return {theta, theta + kNoiseParameters};
}

// The squared deviation of `estimate` from `truth`, term by term in order.
double SquaredError(const std::vector<double>& estimate, const double* truth) {
  double sum = 0.0;
  for (std::size_t i = 0; i < estimate.size(); ++i) {
    sum = sum + (estimate[i] - truth[i]) * (estimate[i] - truth[i]);
  }
  return sum;
}

// r0 of the first stage-3 regressor.
double FirstNoiseValue(const MultiStepConfig& config, const std::vector<double>& u,
                       const std::vector<double>& y, const std::vector<double>& plant) {
  double r0 = y[0];
  if (config.first_noise_regressor == FirstNoiseRegressor::kOutputWithLastInputTerm) {
    r0 = y[0] + plant.back() * u[0];  // b3, the last plant parameter
  }
  return r0;
}

void Estimate(const MultiStepConfig& config, const std::filesystem::path& dir,
              std::ostream& out) {
  const Records records = ReadRecords(config, dir);
  const std::vector<double>& u = records.u;
  const std::vector<double> e = ColouredNoise(records.w);
  const std::vector<double> y = SimulatePlant(u, e);

  // The console text is held until both files are written, the kit's message
  // on a singular matrix first among its lines.
  std::ostringstream console;
  std::string impulse_text;
  for (double g : EstimateImpulseResponse(u, y, config.equations, SingularReport{&console})) {
    StrAppendFormat(impulse_text, "%lf\n", g);
  }

  std::string result;
  const std::vector<double> plant = EstimatePlant(config, u, y);
  for (double theta : plant) {
    console << StrFormat("%lf\n", theta);
    StrAppendFormat(result, "%lf  ", theta);
  }
  result += "\n";
  console << StrFormat("误差平方和:%lf\n", SquaredError(plant, kPlantTruth.data()));

  const std::vector<double> noise = EstimateNoiseFilter(config, e, FirstNoiseValue(config, u, y, plant));
  for (double d : noise) {
    console << StrFormat("%lf\n", d);
    StrAppendFormat(result, "%lf  ", d);
  }
  console << StrFormat("误差平方和为：%lf\n", SquaredError(noise, kNoiseFilterTruth.data()));

  WriteTextFile(dir, config.impulse_file, impulse_text);
  WriteTextFile(dir, config.result_file, result);
  out << ToOutputText(console.str());
}

}  // namespace

MultiStepFit FitStages(const MultiStepConfig& config, const std::vector<double>& u,
                       const std::vector<double>& w) {
  MultiStepFit fit;
  fit.e = ColouredNoise(w);
  fit.y = SimulatePlant(u, fit.e);
  fit.plant = EstimatePlant(config, u, fit.y, &fit.plant_p);
  fit.noise_filter = EstimateNoiseFilter(config, fit.e, FirstNoiseValue(config, u, fit.y, fit.plant),
                                         &fit.noise_filter_p);
  return fit;
}

std::vector<double> EstimateImpulseResponse(const std::vector<double>& u,
                                            const std::vector<double>& y, int equations,
                                            SingularReport report) {
  constexpr int kTerms = kImpulseTerms;
  const int m = equations;
  // The regressor matrix Phi (m x 51), Phi(i, j) = u(i + 50 - j), is read in
  // place: Phi^T's row j is u from u(50 - j) on, one row to the next a step
  // back in u; Phi's row i is the same stretch of u reversed, from
  // u(i + 50) down. z(i) = y(i + 49).
  const double* phi_t = u.data() + kFirstImpulseTarget + 1;
  std::vector<double> reversed(static_cast<std::size_t>(m) + kTerms - 1);
  for (std::size_t x = 0; x < reversed.size(); ++x) reversed[x] = u[reversed.size() - 1 - x];
  const double* phi = reversed.data() + (m - 1);
  const double* z = y.data() + kFirstImpulseTarget;

  // Phi^T Phi is symmetric, each element's sum made of the same products in
  // the same order as its mirror's: the rows are formed from the diagonal
  // on, four at a time, and copied below it.
  std::vector<double> normal(kTerms * kTerms);
  constexpr int kNormalRows = 4;
  for (int r = 0; r < kTerms; r += kNormalRows) {
    const int rows = std::min(kNormalRows, kTerms - r);
    MatmulStrided(phi_t - r, -1, phi + r, -1, rows, m, kTerms - r, &normal[r * kTerms + r], kTerms);
  }
  for (int i = 1; i < kTerms; ++i) {
    for (int j = 0; j < i; ++j) normal[i * kTerms + j] = normal[j * kTerms + i];
  }
  matinv(normal.data(), kTerms, SingularityTest::kNegligiblePivot, report);

  // g = ((Phi^T Phi)^-1 Phi^T) z, the left factor made and applied to z a few
  // rows at a time.
  constexpr int kGainRows = 8;
  std::vector<double> gain(static_cast<std::size_t>(kGainRows) * m), g(kTerms);
  for (int r = 0; r < kTerms; r += kGainRows) {
    const int rows = std::min(kGainRows, kTerms - r);
    MatmulStrided(&normal[r * kTerms], kTerms, phi_t, -1, rows, kTerms, m, gain.data(), m);
    matmul(gain.data(), z, rows, m, 1, &g[r]);
  }
  return g;
}

int RunMultiStep(const MultiStepConfig& config, const std::filesystem::path& dir,
                 std::ostream& out, std::ostream& err) {
  return RunConsoleMethod(
      [&config](const std::filesystem::path& d, std::ostream& o) { Estimate(config, d, o); }, dir,
      out, err);
}

}  // namespace sysid::fenoval
