// PureAicSearch: every order pair (na, nb) in 1 .. 5 fitted afresh by one
// pass of recursive least squares; the pair of least AIC is selected. Pairs of
// the same size are fitted four side by side, one to a lane.

#include <omp.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "korvane.h"
#include "data_file.h"
#include "korvane_internal.h"
#include "matrix.h"
#include "small_matrix.h"
#include "text.h"

namespace sysid::korvane {
namespace {

constexpr int kHighestOrder = kPureAicHighestOrder;
// Rows k = 6 .. N-5: the last four samples are not used.
constexpr int kFirstRow = 6;
// The number of rows from which the pairs are fitted on several threads.
constexpr int kSpreadRows = 2000;

struct PairFit {
  std::vector<double> theta;  // a1 .. a_na, then b1 .. b_nb
  double loss = 0.0;
};

// The regressor of row r for N = na + nb parameters: -z(k-1) .. -z(k-na),
// then u(k-1) .. u(k-nb), at k = r + 6.
template <int N>
[[gnu::always_inline]] inline void PairRegressor(const PlantRecords& records, int r, int na,
                                                 double* h) {
  const int k = r + kFirstRow;
  for (int j = 0; j < na; ++j) h[j] = -records.z[k - 1 - j];
  for (int j = na; j < N; ++j) h[j] = records.u[k - 1 - (j - na)];
}

// One pass of recursive least squares over the rows, from theta = 0 and
// P = 10^6 I, then the loss of the final theta over the same rows. P and the
// step's vectors live on the stack, their products fixed-size:
//   hp = h' P,  gamma = 1 / (1 + hp h),  K = (P h) gamma,
//   P = (I - K h') P,  theta = theta + K (z - h' theta)
// with the prediction error from theta before its update.
template <int N>
[[gnu::always_inline]] inline PairFit FitPairSized(const PlantRecords& records, int rows,
                                                   int na) {
  double p_store[N * N], next_store[N * N];
  double* p = p_store;
  double* next_p = next_store;
  for (int i = 0; i < N * N; ++i) p[i] = 0.0;
  for (int i = 0; i < N; ++i) p[i * N + i] = 1000000.0;
  double theta[N];
  for (double& x : theta) x = 0.0;
  for (int r = 0; r < rows; ++r) {
    double h[N];
    PairRegressor<N>(records, r, na, h);
    const double target = records.z[r + kFirstRow];
    double hp[N], ph[N], gain[N], ikh[N * N];
    SmallMatmul<1, N, N>(h, p, hp);
    const double hph = SmallDot<N>(hp, h);
    const double gamma = 1 / (1 + hph);
    SmallMatmul<N, N, 1>(p, h, ph);
    for (int i = 0; i < N; ++i) gain[i] = ph[i] * gamma;
    SmallIdentityMinusOuter<N>(gain, h, ikh);
    SmallMatmul<N, N, N>(ikh, p, next_p);
    std::swap(p, next_p);
    const double prediction = SmallDot<N>(h, theta);
    const double error = target - prediction;
    for (int i = 0; i < N; ++i) theta[i] = theta[i] + gain[i] * error;
  }
  // The loss: the sum of the squared residuals, in row order from 0.0.
  double loss = 0.0;
  for (int r = 0; r < rows; ++r) {
    double h[N];
    PairRegressor<N>(records, r, na, h);
    const double residual = records.z[r + kFirstRow] - SmallDot<N>(h, theta);
    loss = loss + residual * residual;
  }
  PairFit fit;
  fit.theta.assign(theta, theta + N);
  fit.loss = loss;
  return fit;
}

// Four pairs of the same size N fitted side by side, one to a lane: each
// lane does exactly the operations of FitPairSized on its own pair, in the
// same order (every operation below acts on each lane alone).
typedef double Lanes __attribute__((vector_size(32)));
constexpr int kLanes = 4;

template <int N>
[[gnu::always_inline]] inline void FitLanesSized(const PlantRecords& records, int rows,
                                                 const int* na, PairFit* fits, int count) {
  const Lanes zero = {0.0, 0.0, 0.0, 0.0};
  const Lanes one = {1.0, 1.0, 1.0, 1.0};
  Lanes p_store[N * N], next_store[N * N];
  Lanes* p = p_store;
  Lanes* next_p = next_store;
  for (int i = 0; i < N * N; ++i) p[i] = zero;
  for (int i = 0; i < N; ++i) p[i * N + i] = Lanes{1000000.0, 1000000.0, 1000000.0, 1000000.0};
  Lanes theta[N];
  for (Lanes& x : theta) x = zero;
  // The regressor of a row, lane by lane: the lanes past `count` repeat the
  // first pair and are not read.
  int lane_na[kLanes];
  for (int lane = 0; lane < kLanes; ++lane) lane_na[lane] = na[lane < count ? lane : 0];
  const auto regressor = [&](int r, Lanes* h) {
    double values[kLanes][N];
    for (int lane = 0; lane < kLanes; ++lane) PairRegressor<N>(records, r, lane_na[lane], values[lane]);
    for (int j = 0; j < N; ++j) h[j] = Lanes{values[0][j], values[1][j], values[2][j], values[3][j]};
  };
  for (int r = 0; r < rows; ++r) {
    Lanes h[N];
    regressor(r, h);
    const double z = records.z[r + kFirstRow];
    const Lanes target = {z, z, z, z};
    // hp = h' P and hph = hp h.
    Lanes hp[N];
    for (int j = 0; j < N; ++j) hp[j] = zero;
#pragma GCC unroll 16
    for (int l = 0; l < N; ++l) {
#pragma GCC unroll 16
      for (int j = 0; j < N; ++j) hp[j] = hp[j] + h[l] * p[l * N + j];
    }
    Lanes hph = zero;
#pragma GCC unroll 16
    for (int l = 0; l < N; ++l) hph = hph + hp[l] * h[l];
    const Lanes gamma = one / (one + hph);
    // K = (P h) gamma.
    Lanes gain[N];
#pragma GCC unroll 16
    for (int i = 0; i < N; ++i) {
      Lanes sum = zero;
#pragma GCC unroll 16
      for (int l = 0; l < N; ++l) sum = sum + p[i * N + l] * h[l];
      gain[i] = sum * gamma;
    }
    // P = (I - K h') P, each K(i) h(j) formed from 0.0.
#pragma GCC unroll 16
    for (int i = 0; i < N; ++i) {
      Lanes ikh[N];
#pragma GCC unroll 16
      for (int l = 0; l < N; ++l) ikh[l] = (l == i ? one : zero) - (zero + gain[i] * h[l]);
      Lanes sum[N];
      for (int j = 0; j < N; ++j) sum[j] = zero;
#pragma GCC unroll 16
      for (int l = 0; l < N; ++l) {
#pragma GCC unroll 16
        for (int j = 0; j < N; ++j) sum[j] = sum[j] + ikh[l] * p[l * N + j];
      }
      for (int j = 0; j < N; ++j) next_p[i * N + j] = sum[j];
    }
    std::swap(p, next_p);
    Lanes prediction = zero;
#pragma GCC unroll 16
    for (int l = 0; l < N; ++l) prediction = prediction + h[l] * theta[l];
    const Lanes error = target - prediction;
    for (int i = 0; i < N; ++i) theta[i] = theta[i] + gain[i] * error;
  }
  Lanes loss = zero;
  for (int r = 0; r < rows; ++r) {
    Lanes h[N];
    regressor(r, h);
    const double z = records.z[r + kFirstRow];
    Lanes fitted = zero;
#pragma GCC unroll 16
    for (int l = 0; l < N; ++l) fitted = fitted + h[l] * theta[l];
    const Lanes residual = Lanes{z, z, z, z} - fitted;
    loss = loss + residual * residual;
  }
  for (int lane = 0; lane < count; ++lane) {
    fits[lane].theta.resize(N);
    for (int i = 0; i < N; ++i) fits[lane].theta[i] = theta[i][lane];
    fits[lane].loss = loss[lane];
  }
}

// The pairs fitted together: pairs of the same size N = na + nb, up to four,
// side by side in lanes where there are three or more of that size, and
// alone otherwise. The largest work first.
struct PairUnit {
  int size;
  int count;
  int na[kLanes];
};
constexpr PairUnit kUnits[] = {
    {10, 1, {5}},         {9, 1, {4}},          {9, 1, {5}},          {8, 3, {3, 4, 5}},
    {7, 4, {2, 3, 4, 5}}, {6, 4, {1, 2, 3, 4}}, {5, 4, {1, 2, 3, 4}}, {6, 1, {5}},
    {4, 3, {1, 2, 3}},    {3, 1, {1}},          {3, 1, {2}},          {2, 1, {1}}};
constexpr int kUnitCount = sizeof kUnits / sizeof kUnits[0];

// One unit's fits, its size chosen at compile time.
[[gnu::always_inline]] inline void FitUnitOfSize(const PlantRecords& records, int rows,
                                                 const PairUnit& unit, PairFit* fits) {
  if (unit.count > 1) {
    switch (unit.size) {
      case 4: return FitLanesSized<4>(records, rows, unit.na, fits, unit.count);
      case 5: return FitLanesSized<5>(records, rows, unit.na, fits, unit.count);
      case 6: return FitLanesSized<6>(records, rows, unit.na, fits, unit.count);
      case 7: return FitLanesSized<7>(records, rows, unit.na, fits, unit.count);
      default: return FitLanesSized<8>(records, rows, unit.na, fits, unit.count);
    }
  }
  const int na = unit.na[0];
  switch (unit.size) {
    case 2: fits[0] = FitPairSized<2>(records, rows, na); return;
    case 3: fits[0] = FitPairSized<3>(records, rows, na); return;
    case 6: fits[0] = FitPairSized<6>(records, rows, na); return;
    case 9: fits[0] = FitPairSized<9>(records, rows, na); return;
    default: fits[0] = FitPairSized<2 * kHighestOrder>(records, rows, na); return;
  }
}

// The fits built for the x86-64 baseline and, where the processor has it,
// for AVX2 (four lanes to a register, no fused multiply-add): the same bits.
void FitUnitBaseline(const PlantRecords& records, int rows, const PairUnit& unit,
                     PairFit* fits) {
  FitUnitOfSize(records, rows, unit, fits);
}

#if defined(__x86_64__) && defined(__GNUC__)
[[gnu::target("avx2")]] void FitUnitAvx2(const PlantRecords& records, int rows,
                                         const PairUnit& unit, PairFit* fits) {
  FitUnitOfSize(records, rows, unit, fits);
}
#endif

using UnitFitter = void (*)(const PlantRecords&, int, const PairUnit&, PairFit*);

UnitFitter ChooseUnitFitter() {
#if defined(__x86_64__) && defined(__GNUC__)
  if (HasProductInstructions(ProductInstructions::kAvx2)) return FitUnitAvx2;
#endif
  return FitUnitBaseline;
}

}  // namespace

PairTable FitEveryPair(const PlantRecords& records) {
  const int rows = static_cast<int>(records.z.size()) - 10;
  constexpr int kPairs = kHighestOrder * kHighestOrder;
  PairTable pairs;
  pairs.aic.assign(kPairs, 0.0);
  pairs.thetas.assign(kPairs, {});
  // The fits are independent and each fills its own entry, so the table is
  // the same whatever thread fits which unit. The largest units go first, so
  // that no thread is left with one at the end. Inside a parallel region (the
  // laboratory's runs, on one thread or on many) the units are fitted one
  // after another. The largest pair alone takes about a fifth of the work, so
  // more than six threads would only wait for it; a short record is fitted
  // sooner on one thread than the others take to start and wait.
  static const UnitFitter fit_unit = ChooseUnitFitter();
  const int threads = std::min(6, omp_get_max_threads());
  const bool spread = omp_get_level() == 0 && rows >= kSpreadRows;
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads) if (spread)
  for (int u = 0; u < kUnitCount; ++u) {
    const PairUnit& unit = kUnits[u];
    PairFit fits[kLanes];
    fit_unit(records, rows, unit, fits);
    for (int f = 0; f < unit.count; ++f) {
      const int na = unit.na[f];
      const int nb = unit.size - na;
      const int pair = (na - 1) * kHighestOrder + (nb - 1);
      pairs.aic[pair] = AicOfPair(fits[f].loss, rows, na, nb);
      pairs.thetas[pair] = std::move(fits[f].theta);
    }
  }
  return pairs;
}

KorvaneResult PureAicSearch(const std::filesystem::path& dir, int length, int start) {
  KorvaneResult result;
  const std::optional<PlantRecords> records = internal::ReadDataSet(
      dir, length, start, internal::InputStart::kAfterStart, &result.problem);
  if (!records) return result;
  const PairTable pairs = FitEveryPair(*records);
  const std::vector<double>& table = pairs.aic;
  const std::vector<std::vector<double>>& thetas = pairs.thetas;
  const int selected = ChoosePureAicPair(table);
  const int na = selected / kHighestOrder + 1;
  const int nb = selected % kHighestOrder + 1;
  const std::vector<double>& theta = thetas[selected];
  // AICmin: the selected pair's criterion, or its starting value when no
  // pair fell below that (the pair (1, 1) then stands in).
  const double aic_min = table[selected] < kPureAicStart ? table[selected] : kPureAicStart;

  WriteDataFile(dir, "aic", table.data(), kHighestOrder, kHighestOrder,
                DataFileFormat::kFixedWidth);
  internal::WriteRecords(dir, *records, length, "u", "e", "z");

  std::string block = "AIC值结果AIC[]为：\n";
  block += StrFormat("na=%d\nnb=%d\n", na, nb);
  block += "na|nb\t\t";
  for (int j = 1; j <= nb; ++j) block += StrFormat("%d\t\t", j);
  for (int i = 1; i <= na; ++i) {
    block += StrFormat("\n %d\t", i);
    for (int j = 1; j <= nb; ++j) {
      block += StrFormat("%10.6f\t", table[(i - 1) * kHighestOrder + (j - 1)]);
    }
  }
  if (!internal::WriteSummary(dir, "aic1.txt", block, &result)) return result;

  std::string summary = "AIC最终辨识结果sita[]为：\n";
  summary += StrFormat("na=      %d\n", na);
  summary += StrFormat("nb=      %d\n", nb);
  summary += StrFormat("\nAIC=   %10.6f\n\n", aic_min);
  for (int i = 1; i <= na; ++i) summary += StrFormat("a%d=%10.6f\n", i, theta[i - 1]);
  for (int j = 1; j <= nb; ++j) summary += StrFormat("b%d=%10.6f\n", j, theta[na + j - 1]);
  if (!internal::WriteSummary(dir, "sita.txt", summary, &result)) return result;

  internal::ComposePanes(std::vector<double>(theta.begin(), theta.begin() + na),
               std::vector<double>(theta.begin() + na, theta.end()), &result);
  for (int i = 0; i < na * nb; ++i) result.curve.push_back(CurvePoint(SignedRoot(table[i]) * 50000));
  result.completed = true;
  return result;
}

}  // namespace sysid::korvane
