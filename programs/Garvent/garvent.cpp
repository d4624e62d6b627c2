/*
 * Simulates a second-order plant from a recorded input and noise, then refines six parameter
 * estimates sample by sample and writes them as a table. RunGarvent hands Estimate to
 * RunConsoleMethod; Estimate reads both signals, gets the outputs from SimulateGarventPlant and
 * feeds them to one RecursiveExtendedLs. That object carries theta, P and its last two residuals
 * from step to step, so the samples must be taken in order. GarventStopRuleMet can end the loop
 * early.
 */
#include "garvent.h"

#include <cmath>
#include <string>
#include <vector>

#include "console.h"
#include "small_matrix.h"
#include "recursive_update.h"
#include "signal_file.h"
#include "text_file.h"
#include "text.h"

namespace sysid::garvent {
namespace {

constexpr int kInputs = 600;
constexpr int kOutputs = 510;
constexpr int kHistoryRows = 500;
constexpr int kFirstStep = 2;
constexpr int kLastStep = 499;
constexpr double kTolerance = 0.01;

void Estimate(const std::filesystem::path& dir, std::ostream&) {
  const std::vector<double> u = ReadSignalValues(dir, "data1.txt", kInputs, NumberKind::kInteger);
  const std::vector<double> v = ReadSignalValues(dir, "data2.txt", kInputs);

  const std::vector<double> y = SimulateGarventPlant(u, v);

  RecursiveExtendedLs rels;
  // Indexed by the step number itself, so rows 0 and 1 stay unused and step 499 needs the 500th
  // row.
  std::vector<GarventParameters> history(kHistoryRows);
  int last = kLastStep;
  for (int j = kFirstStep; j <= kLastStep; ++j) {
    // Step j works on sample j + 2, that is samples 4 to 501, which stay inside the 510 simulated
    // outputs.
    rels.Step(u, y, j + 2);
    history[j] = rels.theta();
    if (GarventStopRuleMet(rels.theta())) {
      last = j;
      break;
    }
  }

  std::string text = "a0\t\ta1\t\tb0\t\tb1\t\tc1\t\tc2\n";
  for (int j = kFirstStep; j <= last; ++j) {
    const GarventParameters& row = history[j];
    StrAppendFormat(text, "%f\t%f\t%f\t%f\t%f\t%f\n", row[0], row[1], row[2], row[3], row[4], row[5]);
  }
  WriteTextFile(dir, "Data3.txt", text);
}

}  // namespace

std::vector<double> SimulateGarventPlant(const std::vector<double>& u,
                                         const std::vector<double>& v) {
  std::vector<double> y(kOutputs);
  y[0] = v[0];
  y[1] = v[1];
  for (int k = 2; k < kOutputs; ++k) {
    y[k] = 1.5 * y[k - 1] - 0.7 * y[k - 2] + u[k - 1] + 0.5 * u[k - 2] + v[k] - v[k - 1] +
           0.2 * v[k - 2];
  }
  return y;
}

RecursiveExtendedLs::RecursiveExtendedLs(const ExtendedLsSettings& settings)
    : theta_(settings.theta0), p_{} {
  // The initializer has zeroed p_, so setting entries 0, 7, 14, 21, 28 and 35 gives p0 times the
  // identity.
  for (int i = 0; i < 6; ++i) p_[i * 6 + i] = settings.p0;
}

double RecursiveExtendedLs::Step(std::span<const double> u, std::span<const double> y, int k) {
  const double phi[6] = {-y[k - 1], -y[k - 2], u[k - 1], u[k - 2], last_residual_,
                         residual_before_};
  ExtendedLsStep<6>(phi, y[k], theta_.data(), p_);

  // The residual with the new estimate stands in for the noise from now on.
  const double fitted = SmallDot<6>(phi, theta_.data());
  const double residual = y[k] - fitted;
  // The older residual moves first; in the other order both regressor entries would hold the new
  // one.
  residual_before_ = last_residual_;
  last_residual_ = residual;
  return residual;
}

bool GarventStopRuleMet(const GarventParameters& theta, const GarventParameters& truth) {
  double largest = 0.0;
  for (int i = 0; i < 6; ++i) {
    const double deviation = std::fabs(theta[i] - truth[i]);
    if (deviation > largest) largest = deviation;
  }
  return largest < kTolerance;
}

int RunGarvent(const std::filesystem::path& dir, std::ostream& out, std::ostream& err) {
  return RunConsoleMethod(Estimate, dir, out, err);
}

}  // namespace sysid::garvent
