// PureAicSearch: every order pair (na, nb) in 1 .. 5 fitted afresh by one
// pass of recursive least squares; the pair of least AIC is selected.

#include <omp.h>

#include <algorithm>
#include <string>
#include <vector>

#include "korvane.h"
#include "data_file.h"
#include "korvane_internal.h"
#include "matrix.h"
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

// One pass of recursive least squares over the rows, from theta = 0 and
// P = 10^6 I, then the loss of the final theta over the same rows.
PairFit FitPair(const PlantRecords& records, int rows, int na, int nb) {
  const int n = na + nb;
  std::vector<double> h_all(static_cast<std::size_t>(rows) * n);
  for (int r = 0; r < rows; ++r) {
    const int k = r + kFirstRow;
    for (int j = 1; j <= na; ++j) h_all[r * n + j - 1] = -records.z[k - j];
    for (int j = 1; j <= nb; ++j) h_all[r * n + na + j - 1] = records.u[k - j];
  }
  PairFit fit;
  fit.theta.assign(n, 0.0);
  std::vector<double> p(static_cast<std::size_t>(n) * n, 0.0);
  for (int i = 0; i < n; ++i) p[i * n + i] = 1000000.0;
  std::vector<double> hp(n), ph(n), gain(n), kh(n * n), ikh(n * n), next_p(n * n);
  for (int r = 0; r < rows; ++r) {
    const double* h = &h_all[r * n];
    const double target = records.z[r + kFirstRow];
    double hph = 0.0;
    matmul(h, p.data(), 1, n, n, hp.data());
    matmul(hp.data(), h, 1, n, 1, &hph);
    const double gamma = 1 / (1 + hph);
    matmul(p.data(), h, n, n, 1, ph.data());
    for (int i = 0; i < n; ++i) gain[i] = ph[i] * gamma;
    // P = (I - K h') P
    matmul(gain.data(), h, n, 1, n, kh.data());
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) ikh[i * n + j] = (i == j ? 1.0 : 0.0) - kh[i * n + j];
    }
    matmul(ikh.data(), p.data(), n, n, n, next_p.data());
    p.swap(next_p);
    // The prediction error uses theta before its update.
    double prediction = 0.0;
    matmul(h, fit.theta.data(), 1, n, 1, &prediction);
    const double error = target - prediction;
    for (int i = 0; i < n; ++i) fit.theta[i] = fit.theta[i] + gain[i] * error;
  }
  std::vector<double> fitted(rows), residual(rows);
  matmul(h_all.data(), fit.theta.data(), rows, n, 1, fitted.data());
  for (int r = 0; r < rows; ++r) residual[r] = records.z[r + kFirstRow] - fitted[r];
  matmul(residual.data(), residual.data(), 1, rows, 1, &fit.loss);
  return fit;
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
    PairFit fit = FitPair(records, rows, na, nb);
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
