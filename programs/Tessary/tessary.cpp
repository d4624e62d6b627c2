#include "tessary.h"

#include <cmath>
#include <ostream>
#include <vector>

#include "console.h"
#include "signal_file.h"
#include "signal_generators.h"
#include "text.h"

namespace sysid::tessary {


double ModelDerivative(const double* x, const double* p, int k) {
  // Every state is diluted by the common throughput.
  const double q = p[4] + 8.75;
  switch (k) {
    case 0: {
      const double sigma = std::pow(0.9, 0.5);
      return p[4] - q * x[0] - p[0] * x[0] * x[1] - sigma * p[3] * x[0] * x[5];
    }
    case 1:
      return 7 - q * x[1] - p[0] * x[0] * x[1] - 2 * p[1] * x[1] * x[2];
    case 2:
      return 1.75 - q * x[2] - p[1] * x[1] * x[2];
    case 3:
      return -q * x[3] + 2 * p[0] * x[0] * x[1] - p[2] * x[3] * x[4];
    case 4:
      return -q * x[4] + 3 * p[1] * x[1] * x[2] - p[2] * x[3] * x[4];
    case 5: {
      const double sigma = std::pow(0.9, 0.5);
      return -q * x[5] + 2 * p[2] * x[3] * x[4] - sigma * p[3] * x[0] * x[5];
    }
    case 6: {
      const double sigma = std::pow(0.9, 0.5);
      return -q * x[6] + 2 * sigma * p[3] * x[0] * x[5];
    }
    default:
      return 0.0;
  }
}

void IntegrateRungeKutta(const double* p, double* x, double h, double* trajectory, int n) {
  for (int i = 0; i < n; ++i) {
    double k[4][kStateCount];
    for (int s = 0; s < 4; ++s) {
      // The stage state: the start of the step, moved along the previous stage.
      double z[kStateCount];
      for (int m = 0; m < kStateCount; ++m) {
        if (s == 0) {
          z[m] = x[m];
        } else if (s < 3) {
          z[m] = x[m] + (h / 2) * k[s - 1][m];
        } else {
          z[m] = x[m] + h * k[2][m];
        }
      }
      for (int e = 0; e < kStateCount; ++e) k[s][e] = ModelDerivative(z, p, e);
    }
    for (int e = 0; e < kStateCount; ++e) {
      x[e] = x[e] + h * (k[0][e] + 2 * k[1][e] + 2 * k[2][e] + k[3][e]) / 6;
    }
    for (int e = 0; e < kStateCount; ++e) trajectory[i * kStateCount + e] = x[e];
  }
}

bool RandomSearch(const std::filesystem::path& dir, Parameters& m, Parameters& r, int iterations,
                  double& best_criterion) {
  const std::vector<double> table =
      ReadSignalValues(dir, kRandomTableFile, kTrialCount * kRandomColumns);
  const std::vector<double> measured =
      ReadSignalValues(dir, kMeasurementFile, kTrajectorySteps * kStateCount);
  constexpr int np = kParameterCount;

  bool success = false;
  double trajectory[kTrajectorySteps * kStateCount];
  for (int it = 0; it < iterations; ++it) {
    Parameters b = m;
    bool improved = false;
    for (int s = 0; s < kTrialCount; ++s) {
      // Row s of the table; the columns move on by np with every iteration.
      Parameters t;
      bool feasible = true;
      for (int l = 0; l < np; ++l) {
        t[l] = m[l] + r[l] * table[s * kRandomColumns + (it * np + l) % kRandomColumns];
        if (t[l] < 0.0) feasible = false;
      }
      if (!feasible) continue;

      std::array<double, kStateCount> state = kInitialState;
      IntegrateRungeKutta(t.data(), state.data(), kStepSize, trajectory, kTrajectorySteps);
      double criterion = 0.0;
      for (int i = 0; i < kTrajectorySteps * kStateCount; ++i) {
        criterion += (trajectory[i] - measured[i]) * (trajectory[i] - measured[i]);
      }
      // Ties go to the later trial.
      if (criterion <= best_criterion) {
        best_criterion = criterion;
        b = t;
        improved = true;
      }
    }
    if (improved) {
      m = b;
      success = true;
    }
    // Shrink the region, whether or not the centre moved.
    const double f = std::pow(0.97, std::pow(static_cast<double>(it), 1.34));
    for (int l = 0; l < np; ++l) r[l] = f * r[l];
  }
  return success;
}

std::string RandomTableText() {
  constexpr int kCount = kTrialCount * kRandomColumns;
  std::vector<double> x(kCount + 2), r(kCount + 1);
  GenerateUniform(12345.0, kCount, x.data(), r.data());
  std::string text;
  for (int i = 0; i < kCount; ++i) {
    text += StrFormat("%9.6f", 2 * r[i + 1] - 1);
    text += (i + 1) % kRandomColumns == 0 ? "\n" : " ";
  }
  return text;
}

std::string TrajectoryText(const Parameters& p) {
  std::array<double, kStateCount> state = kInitialState;
  std::vector<double> trajectory(kTrajectorySteps * kStateCount);
  IntegrateRungeKutta(p.data(), state.data(), kStepSize, trajectory.data(), kTrajectorySteps);
  std::string text;
  for (int i = 0; i < kTrajectorySteps * kStateCount; ++i) {
    text += StrFormat("%.17g", trajectory[i]);
    text += (i + 1) % kStateCount == 0 ? "\n" : " ";
  }
  return text;
}

namespace {

void Estimate(const std::filesystem::path& dir, std::ostream& out) {
  Parameters m = {50, 100, 100, 50, 10};
  Parameters r;
  for (int l = 0; l < kParameterCount; ++l) r[l] = 0.5 * m[l];
  double best_criterion = kStartingCriterion;
  if (RandomSearch(dir, m, r, 50, best_criterion)) {
    for (double estimate : m) out << estimate << std::endl;
  }
  out << "the NLJ target val is " << best_criterion << '\n';
}

}  // namespace

int RunTessary(const std::filesystem::path& dir, std::ostream& out, std::ostream& err) {
  return RunConsoleMethod(Estimate, dir, out, err);
}

}  // namespace sysid::tessary
