// PureAicSearch: every order pair (na, nb) in 1 .. 5 fitted afresh by one
// pass of recursive least squares; the pair of least AIC is selected.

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

// The pair's fit at its size, na + nb from 2 to 10.
[[gnu::always_inline]] inline PairFit FitPairOfSize(const PlantRecords& records, int rows, int na,
                                                    int nb) {
  switch (na + nb) {
    case 2: return FitPairSized<2>(records, rows, na);
    case 3: return FitPairSized<3>(records, rows, na);
    case 4: return FitPairSized<4>(records, rows, na);
    case 5: return FitPairSized<5>(records, rows, na);
    case 6: return FitPairSized<6>(records, rows, na);
    case 7: return FitPairSized<7>(records, rows, na);
    case 8: return FitPairSized<8>(records, rows, na);
    case 9: return FitPairSized<9>(records, rows, na);
    default: return FitPairSized<2 * kHighestOrder>(records, rows, na);
  }
}

// The fits built for the x86-64 baseline and, where the processor has it,
// for AVX2 (four lanes to a register, no fused multiply-add): the same bits.
PairFit FitPairBaseline(const PlantRecords& records, int rows, int na, int nb) {
  return FitPairOfSize(records, rows, na, nb);
}

#if defined(__x86_64__) && defined(__GNUC__)
[[gnu::target("avx2")]] PairFit FitPairAvx2(const PlantRecords& records, int rows, int na,
                                            int nb) {
  return FitPairOfSize(records, rows, na, nb);
}
#endif

using PairFitter = PairFit (*)(const PlantRecords&, int, int, int);

PairFitter ChoosePairFitter() {
#if defined(__x86_64__) && defined(__GNUC__)
  if (HasProductInstructions(ProductInstructions::kAvx2)) return FitPairAvx2;
#endif
  return FitPairBaseline;
}

}  // namespace

PairTable FitEveryPair(const PlantRecords& records) {
  const int rows = static_cast<int>(records.z.size()) - 10;
  constexpr int kPairs = kHighestOrder * kHighestOrder;
  PairTable pairs;
  pairs.aic.assign(kPairs, 0.0);
  pairs.thetas.assign(kPairs, {});
  // The fits are independent and each fills its own entry, so the table is
  // the same whatever thread fits which pair. The largest pairs go first, so
  // that no thread is left with one at the end. Inside a parallel region (the
  // laboratory's runs, on one thread or on many) the pairs are fitted one
  // after another. The largest
  // pair alone takes about a fifth of the work, so more than six threads
  // would only wait for it; a short record is fitted sooner on one thread
  // than the others take to start and wait.
  static const PairFitter fit_pair = ChoosePairFitter();
  const int threads = std::min(6, omp_get_max_threads());
  const bool spread = omp_get_level() == 0 && rows >= kSpreadRows;
  int order[kPairs];
  for (int i = 0; i < kPairs; ++i) order[i] = i;
  std::stable_sort(order, order + kPairs, [](int left, int right) {
    return left / kHighestOrder + left % kHighestOrder > right / kHighestOrder + right % kHighestOrder;
  });
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads) if (spread)
  for (int i = 0; i < kPairs; ++i) {
    const int pair = order[i];
    const int na = pair / kHighestOrder + 1;
    const int nb = pair % kHighestOrder + 1;
    PairFit fit = fit_pair(records, rows, na, nb);
    pairs.aic[pair] = AicOfPair(fit.loss, rows, na, nb);
    pairs.thetas[pair] = std::move(fit.theta);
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
