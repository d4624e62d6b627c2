/*
 * Checks the order recursion against two independent computations on one simulated record. A full
 * solve of the normal equations at each order bounds the numerical error, while the same block
 * update spelled out with whole matrices must agree bit for bit. Both comparisons start from a
 * lag-1 block and then feed one further block per order, keeping their own copy of H beside the
 * object under test. The remaining tests cover an order that is raised but not accepted, a
 * singular regression, and the layout of a lag block.
 */
#include "order_recursion.h"

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "matrix.h"
#include "signal_generators.h"

namespace sysid {
namespace {

// A second-order plant with noise, fitted with lag blocks (-y, u) or (-y, u, x).
// x is a signal of its own: the noise that drives y would make the lag
// columns of (-y, u, e) exactly dependent from order 3 on.
struct Records {
  std::vector<double> y, u, e, x;
};

// Runs y(k) = 1.5 y(k-1) - 0.7 y(k-2) + u(k-1) + 0.5 u(k-2) + e(k) from rest. The guards on k drop
// terms before time 0, so y(0) = e(0) and y(1) has only the lag-1 terms. The input sequence is
// repeated from its beginning when the record is longer than it.
Records Simulate(int length) {
  Records d;
  const std::vector<int> mseq = MSequenceValues(10);
  d.e = WhiteNoiseValues(length, 0.0, 1.0);
  d.u.resize(length);
  d.y.resize(length);
  d.x.resize(length);
  for (int k = 0; k < length; ++k) {
    d.x[k] = std::sin(0.37 * k * k);
    d.u[k] = mseq[k % mseq.size()];
    d.y[k] = d.e[k];
    if (k >= 1) d.y[k] += 1.5 * d.y[k - 1] + d.u[k - 1];
    if (k >= 2) d.y[k] += -0.7 * d.y[k - 2] + 0.5 * d.u[k - 2];
  }
  return d;
}

// theta of the direct solve (H'H)^-1 H'y at the same order.
std::vector<double> DirectSolve(const std::vector<double>& h, const std::vector<double>& y,
                                int rows, int cols, std::vector<double>* inverse) {
  std::vector<double> ht(h.size());
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) ht[c * rows + r] = h[r * cols + c];
  inverse->assign(cols * cols, 0.0);
  matmul(ht.data(), h.data(), cols, rows, cols, inverse->data());
  // A non-fatal check: a singular H'H marks the calling test as failed, yet the helper still
  // returns a vector of the expected size.
  EXPECT_EQ(matinv(inverse->data(), cols, SingularityTest::kNegligiblePivot), 1);
  std::vector<double> hty(cols), theta(cols);
  matmul(ht.data(), y.data(), cols, rows, 1, hty.data());
  matmul(inverse->data(), hty.data(), cols, cols, 1, theta.data());
  return theta;
}

TEST(OrderRecursion, AgreesWithTheDirectSolveAtEveryOrder) {
  // Rows start at time 10 because LagBlock reads first_time + r - lag without a range check; the
  // highest lag used here, 6, reaches back to time 4.
  constexpr int kLength = 300, kFirst = 10, kRows = kLength - kFirst;
  const Records d = Simulate(kLength);
  for (int m : {2, 3}) {
    SCOPED_TRACE(m);
    std::vector<LagSignal> signals = {{d.y.data(), true}, {d.u.data(), false}};
    if (m == 3) signals.push_back({d.x.data(), false});
    const std::vector<double> targets(d.y.begin() + kFirst, d.y.end());
    OrderRecursion fit(targets, m);
    fit.Start(LagBlock(signals, kFirst, kRows, 1));
    std::vector<double> h = LagBlock(signals, kFirst, kRows, 1);
    for (int order = 1; order <= 6; ++order) {
      SCOPED_TRACE(order);
      if (order > 1) {
        const std::vector<double> block = LagBlock(signals, kFirst, kRows, order);
        fit.Raise(block);
        // Needed on each pass: Raise throws while the inverse still belongs to the order below.
        fit.ExtendInverse();
        // H is stored by rows, so new columns cannot simply be appended at the end. For m = 2 and
        // order 3, q is 4, and each new row takes 4 old values followed by 2 from the block.
        std::vector<double> wider;
        const int q = (order - 1) * m;
        for (int r = 0; r < kRows; ++r) {
          wider.insert(wider.end(), h.begin() + r * q, h.begin() + (r + 1) * q);
          wider.insert(wider.end(), block.begin() + r * m, block.begin() + (r + 1) * m);
        }
        h = wider;
      }
      const int cols = order * m;
      std::vector<double> inverse;
      const std::vector<double> direct = DirectSolve(h, targets, kRows, cols, &inverse);
      // Fatal on purpose, since the loops below index theta by cols.
      ASSERT_EQ(static_cast<int>(fit.theta().size()), cols);
      // Orders above the plant's nearly cancel poles and zeros; the noise of
      // variance 1 keeps them well enough conditioned for 1e-9.
      for (int i = 0; i < cols; ++i) EXPECT_NEAR(fit.theta()[i], direct[i], 1e-9) << i;
      // The tolerance for P is scaled by its largest element, so small entries are not held to a
      // relative error of their own.
      double largest = 0.0;
      for (double v : inverse) largest = std::fmax(largest, std::fabs(v));
      for (int i = 0; i < cols * cols; ++i) {
        EXPECT_NEAR(fit.inverse()[i], inverse[i], 1e-9 * largest) << i;
      }
      double loss = 0.0;
      for (int r = 0; r < kRows; ++r) {
        double fitted = 0.0;
        for (int c = 0; c < cols; ++c) fitted += h[r * cols + c] * direct[c];
        loss += (targets[r] - fitted) * (targets[r] - fitted);
      }
      EXPECT_NEAR(fit.loss(), loss, 1e-9 * loss);
    }
    EXPECT_FALSE(fit.singular());
  }
}

// The recursion written out with matmul on H, H' and h' held whole, every
// product in the grouping of the header: the recursion must give its bits.
struct WrittenOut {
  // Here h is rows-by-q and stored by rows, while OrderRecursion keeps the transpose.
  std::vector<double> h, p, theta, prediction, residual;
  double loss = 0.0;
};

std::vector<double> Product(const std::vector<double>& a, const std::vector<double>& b, int m,
                            int n, int k) {
  std::vector<double> c(static_cast<std::size_t>(m) * k);
  matmul(a.data(), b.data(), m, n, k, c.data());
  return c;
}

void PredictWrittenOut(WrittenOut& w, const std::vector<double>& y, int rows, int q) {
  w.prediction = Product(w.h, w.theta, rows, q, 1);
  w.residual.resize(rows);
  for (int r = 0; r < rows; ++r) w.residual[r] = y[r] - w.prediction[r];
  matmul(w.residual.data(), w.residual.data(), 1, rows, 1, &w.loss);
}

// Raises and accepts in one call, so w.p always matches the order of w.theta on return. Both
// corrections must use the residual of the order below, which is why the prediction is refreshed
// only at the end.
void RaiseWrittenOut(WrittenOut& w, const std::vector<double>& block, const std::vector<double>& y,
                     int rows, int m) {
  // Taken before beta is appended, so q is still the width of the order below.
  const int q = static_cast<int>(w.theta.size());
  const std::vector<double> ht = Transpose(w.h, rows, q), bt = Transpose(block, rows, m);
  const std::vector<double> m1 = Product(w.p, Product(ht, block, q, rows, m), q, q, m);
  const std::vector<double> new_by_old = Product(bt, w.h, m, rows, q);
  const std::vector<double> w_block = Product(bt, block, m, rows, m);
  const std::vector<double> gm1 = Product(new_by_old, m1, m, q, m);
  std::vector<double> delta(m * m);
  for (int i = 0; i < m * m; ++i) delta[i] = w_block[i] - gm1[i];
  // Inverts in place: from here on delta holds Delta^-1.
  matinv(delta.data(), m, SingularityTest::kNegligiblePivot);
  const std::vector<double> m2 = Product(m1, delta, q, m, m);
  const std::vector<double> correction =
      Product(Product(m2, bt, q, m, rows), w.residual, q, rows, 1);
  const std::vector<double> beta = Product(Product(delta, bt, m, m, rows), w.residual, m, rows, 1);
  for (int i = 0; i < q; ++i) w.theta[i] = w.theta[i] - correction[i];
  w.theta.insert(w.theta.end(), beta.begin(), beta.end());
  // Uses the old w.p, so it must come before the grown matrix is moved in.
  const std::vector<double> grown = Product(Product(m2, new_by_old, q, m, q), w.p, q, q, q);
  const int n = q + m;
  // With q = 2 and m = 2, n is 4: row 1 of -M2 fills p[6] and p[7], and its transpose puts the
  // same values at p[9] and p[13].
  std::vector<double> p(n * n), h(static_cast<std::size_t>(rows) * n);
  for (int i = 0; i < q; ++i) {
    for (int j = 0; j < q; ++j) p[i * n + j] = w.p[i * q + j] + grown[i * q + j];
    for (int j = 0; j < m; ++j) p[i * n + q + j] = -m2[i * m + j];
  }
  for (int i = 0; i < m; ++i) {
    for (int j = 0; j < q; ++j) p[(q + i) * n + j] = -m2[j * m + i];
    for (int j = 0; j < m; ++j) p[(q + i) * n + q + j] = delta[i * m + j];
  }
  for (int r = 0; r < rows; ++r) {
    for (int j = 0; j < q; ++j) h[r * n + j] = w.h[r * q + j];
    for (int j = 0; j < m; ++j) h[r * n + q + j] = block[r * m + j];
  }
  w.p = std::move(p);
  w.h = std::move(h);
  PredictWrittenOut(w, y, rows, n);
}

// Stricter than ==, because 0.0 and -0.0 differ here. The sizes are compared first so that memcmp
// stays within both vectors.
bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Korvane's (-y, u) and Lumisk's (-y, u, e) widths, orders 1 to 7: every
// estimate, prediction, residual, loss and inverse to the last bit.
TEST(OrderRecursion, SameBitsAsTheRecursionWrittenOutWithMatmul) {
  const Records d = Simulate(233);
  for (const int m : {2, 3}) {
    SCOPED_TRACE(m);
    std::vector<LagSignal> signals = {{d.y.data(), true}, {d.u.data(), false}};
    if (m == 3) signals.push_back({d.x.data(), false});
    // The highest lag, 7, reads back to time 1.
    const int first = 8, rows = 233 - first;
    const std::vector<double> y(d.y.begin() + first, d.y.end());
    OrderRecursion fit(y, m);
    WrittenOut w;
    w.h = LagBlock(signals, first, rows, 1);
    fit.Start(w.h);
    // The direct solve forms H'H, its inverse, H'y and theta through the same calls as Start, so
    // order 1 can already be compared to the bit.
    w.theta = DirectSolve(w.h, y, rows, m, &w.p);
    PredictWrittenOut(w, y, rows, m);
    for (int order = 2; order <= 7; ++order) {
      SCOPED_TRACE(order);
      const std::vector<double> block = LagBlock(signals, first, rows, order);
      fit.Raise(block);
      fit.ExtendInverse();
      RaiseWrittenOut(w, block, y, rows, m);
      EXPECT_TRUE(SameBits(fit.theta(), w.theta));
      EXPECT_TRUE(SameBits(fit.prediction(), w.prediction));
      EXPECT_TRUE(SameBits(fit.residual(), w.residual));
      EXPECT_TRUE(SameBits(fit.inverse(), w.p));
      const double loss = fit.loss();
      EXPECT_EQ(std::memcmp(&w.loss, &loss, sizeof loss), 0);
    }
  }
}

// With m = 2, theta has 4 values for two lags, while the inverse has 4 because it is still 2-by-2
// at order 1. The second Raise throws on that mismatch before it changes anything.
TEST(OrderRecursion, RejectedOrderKeepsItsEstimateAndTheOldInverse) {
  const Records d = Simulate(120);
  const std::vector<LagSignal> signals = {{d.y.data(), true}, {d.u.data(), false}};
  OrderRecursion fit({d.y.begin() + 10, d.y.end()}, 2);
  fit.Start(LagBlock(signals, 10, 110, 1));
  fit.Raise(LagBlock(signals, 10, 110, 2));
  EXPECT_EQ(fit.order(), 2);
  EXPECT_EQ(fit.theta().size(), 4u);
  EXPECT_EQ(fit.inverse_order(), 1);
  EXPECT_EQ(fit.inverse().size(), 4u);
  EXPECT_THROW(fit.Raise(LagBlock(signals, 10, 110, 3)), std::logic_error);
}

TEST(OrderRecursion, SingularRegressionIsReported) {
  // u is constant and y is zero: the columns of every lag are dependent.
  std::vector<double> y(50, 0.0), u(50, 1.0);
  const std::vector<LagSignal> signals = {{y.data(), true}, {u.data(), false}};
  OrderRecursion fit(std::vector<double>(40, 0.0), 2);
  // H'H comes out as diag(0, 40). The pivot search takes 40 first and is left with 0, so matinv
  // returns 0 and Start records it in the flag rather than throwing.
  fit.Start(LagBlock(signals, 10, 40, 1));
  EXPECT_TRUE(fit.singular());
}

TEST(LagBlock, RowsHoldEachSignalAtTheLaggedTime) {
  const std::vector<double> y = {1, 2, 3, 4, 5}, u = {10, 20, 30, 40, 50};
  // First time 2 and lag 2 make the three rows read times 0, 1 and 2; row 0 is therefore -y(0) =
  // -1 and u(0) = 10.
  EXPECT_EQ(LagBlock({{y.data(), true}, {u.data(), false}}, 2, 3, 2),
            (std::vector<double>{-1, 10, -2, 20, -3, 30}));
}

}  // namespace
}  // namespace sysid
