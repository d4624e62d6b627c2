#include "order_recursion.h"

#include <cmath>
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
  EXPECT_EQ(matinv(inverse->data(), cols, SingularityTest::kNegligiblePivot), 1);
  std::vector<double> hty(cols), theta(cols);
  matmul(ht.data(), y.data(), cols, rows, 1, hty.data());
  matmul(inverse->data(), hty.data(), cols, cols, 1, theta.data());
  return theta;
}

TEST(OrderRecursion, AgreesWithTheDirectSolveAtEveryOrder) {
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
        fit.ExtendInverse();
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
      ASSERT_EQ(static_cast<int>(fit.theta().size()), cols);
      // Orders above the plant's nearly cancel poles and zeros; the noise of
      // variance 1 keeps them well enough conditioned for 1e-9.
      for (int i = 0; i < cols; ++i) EXPECT_NEAR(fit.theta()[i], direct[i], 1e-9) << i;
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
  fit.Start(LagBlock(signals, 10, 40, 1));
  EXPECT_TRUE(fit.singular());
}

TEST(LagBlock, RowsHoldEachSignalAtTheLaggedTime) {
  const std::vector<double> y = {1, 2, 3, 4, 5}, u = {10, 20, 30, 40, 50};
  EXPECT_EQ(LagBlock({{y.data(), true}, {u.data(), false}}, 2, 3, 2),
            (std::vector<double>{-1, 10, -2, 20, -3, 30}));
}

}  // namespace
}  // namespace sysid
