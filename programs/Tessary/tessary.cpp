#include "tessary.h"

#include <cmath>
#include <ostream>
#include <vector>

#include "console.h"
#include "signal_file.h"
#include "signal_generators.h"
#include "text.h"

namespace sysid::tessary {


namespace {

// Four trials side by side, one in each lane: every operation on Lanes is the
// same IEEE operation on each lane as on a double, so each trial's arithmetic
// is exactly its own.
constexpr int kLanes = 4;
using Lanes = double __attribute__((vector_size(kLanes * sizeof(double))));

// The seven derivatives at once, each written as ModelDerivative gives it,
// for one trial (T = double) or for four (T = Lanes).
template <typename T>
[[gnu::always_inline]] inline void ModelDerivatives(const T* x, const T* p, T* d) {
  // Every state is diluted by the common throughput.
  const T q = p[4] + 8.75;
  const double sigma = std::pow(0.9, 0.5);
  d[0] = p[4] - q * x[0] - p[0] * x[0] * x[1] - sigma * p[3] * x[0] * x[5];
  d[1] = 7 - q * x[1] - p[0] * x[0] * x[1] - 2 * p[1] * x[1] * x[2];
  d[2] = 1.75 - q * x[2] - p[1] * x[1] * x[2];
  d[3] = -q * x[3] + 2 * p[0] * x[0] * x[1] - p[2] * x[3] * x[4];
  d[4] = -q * x[4] + 3 * p[1] * x[1] * x[2] - p[2] * x[3] * x[4];
  d[5] = -q * x[5] + 2 * p[2] * x[3] * x[4] - sigma * p[3] * x[0] * x[5];
  d[6] = -q * x[6] + 2 * sigma * p[3] * x[0] * x[5];
}

// One classical Runge-Kutta step of `h` from the 7 states `x`, in place.
template <typename T>
[[gnu::always_inline]] inline void StepRungeKutta(const T* p, T* x, double h) {
  T k[4][kStateCount];
  // Unrolled whole, so that the stages and states stay in registers.
#pragma GCC unroll 4
  for (int s = 0; s < 4; ++s) {
    // The stage state: the start of the step, moved along the previous stage.
    T z[kStateCount];
#pragma GCC unroll 7
    for (int m = 0; m < kStateCount; ++m) {
      if (s == 0) {
        z[m] = x[m];
      } else if (s < 3) {
        z[m] = x[m] + (h / 2) * k[s - 1][m];
      } else {
        z[m] = x[m] + h * k[2][m];
      }
    }
    ModelDerivatives(z, p, k[s]);
  }
#pragma GCC unroll 7
  for (int e = 0; e < kStateCount; ++e) {
    x[e] = x[e] + h * (k[0][e] + 2 * k[1][e] + 2 * k[2][e] + k[3][e]) / 6;
  }
}

// The criteria of four trials (`t`: parameter l of lane j in t[l][j]): the
// squared differences between each trajectory and the measured one, summed
// in time order. A sum only grows, so the trials are abandoned as soon as the
// partial sum of every lane that counts (`counts`) exceeds `bound`: none of
// them could still end at or below it, and each keeps a value above it.
__attribute__((target_clones("avx2", "default"))) void TrialCriteria(
    const Lanes* t, const double* measured, double bound, const bool* counts, double* criteria) {
  Lanes state[kStateCount];
  for (int e = 0; e < kStateCount; ++e) state[e] = Lanes{} + kInitialState[e];
  Lanes criterion = {};
  for (int i = 0; i < kTrajectorySteps; ++i) {
    StepRungeKutta(t, state, kStepSize);
#pragma GCC unroll 7
    for (int e = 0; e < kStateCount; ++e) {
      const Lanes difference = state[e] - measured[i * kStateCount + e];
      criterion += difference * difference;
    }
    bool all_above = true;
    for (int j = 0; j < kLanes; ++j) all_above = all_above && (!counts[j] || criterion[j] > bound);
    if (all_above) break;
  }
  for (int j = 0; j < kLanes; ++j) criteria[j] = criterion[j];
}

}  // namespace

double ModelDerivative(const double* x, const double* p, int k) {
  if (k < 0 || k >= kStateCount) return 0.0;
  double d[kStateCount];
  ModelDerivatives(x, p, d);
  return d[k];
}

void IntegrateRungeKutta(const double* p, double* x, double h, double* trajectory, int n) {
  for (int i = 0; i < n; ++i) {
    StepRungeKutta(p, x, h);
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
  for (int it = 0; it < iterations; ++it) {
    Parameters b = m;
    bool improved = false;
    // The trials of the iteration, four at a time; each group is abandoned
    // against the best criterion before it, which the trials of the group
    // can only lower.
    for (int first = 0; first < kTrialCount; first += kLanes) {
      Parameters t[kLanes];
      bool counts[kLanes] = {};
      Lanes lanes[kParameterCount];
      for (int j = 0; j < kLanes; ++j) {
        // Row s of the table; the columns move on by np with every iteration.
        const int s = first + j;
        for (int l = 0; l < np; ++l) {
          t[j][l] = s < kTrialCount
                        ? m[l] + r[l] * table[s * kRandomColumns + (it * np + l) % kRandomColumns]
                        : m[l];
        }
        counts[j] = s < kTrialCount;
        for (int l = 0; l < np; ++l) {
          if (t[j][l] < 0.0) counts[j] = false;
        }
        for (int l = 0; l < np; ++l) lanes[l][j] = counts[j] ? t[j][l] : m[l];
      }
      double criteria[kLanes];
      TrialCriteria(lanes, measured.data(), best_criterion, counts, criteria);
      for (int j = 0; j < kLanes; ++j) {
        // Ties go to the later trial; an abandoned trial stays above the best.
        if (counts[j] && criteria[j] <= best_criterion) {
          best_criterion = criteria[j];
          b = t[j];
          improved = true;
        }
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
