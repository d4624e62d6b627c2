#include "order_recursion.h"

#include <stdexcept>
#include <utility>

#include "matrix.h"

namespace sysid {

std::vector<double> LagBlock(const std::vector<LagSignal>& signals, int first_time, int rows,
                             int lag) {
  const int m = static_cast<int>(signals.size());
  std::vector<double> block(static_cast<std::size_t>(rows) * m);
  for (int r = 0; r < rows; ++r) {
    for (int s = 0; s < m; ++s) {
      const double value = signals[s].values[first_time + r - lag];
      block[r * m + s] = signals[s].negated ? -value : value;
    }
  }
  return block;
}

OrderRecursion::OrderRecursion(std::vector<double> targets, int block_width)
    : targets_(std::move(targets)), width_(block_width) {}

void OrderRecursion::Predict() {
  const int rows = this->rows();
  const int q = order_ * width_;
  prediction_ = MatrixProduct(h_, theta_, rows, q, 1);
  residual_.resize(rows);
  for (int i = 0; i < rows; ++i) residual_[i] = targets_[i] - prediction_[i];
  matmul(residual_.data(), residual_.data(), 1, rows, 1, &loss_);
}

void OrderRecursion::Start(const std::vector<double>& block) {
  const int rows = this->rows();
  const int m = width_;
  h_ = block;
  ht_ = Transpose(h_, rows, m);
  p_ = MatrixProduct(ht_, h_, m, rows, m);
  if (matinv(p_.data(), m, SingularityTest::kNegligiblePivot) == 0) singular_ = true;
  theta_ = MatrixProduct(p_, MatrixProduct(ht_, targets_, m, rows, 1), m, m, 1);
  order_ = p_order_ = 1;
  Predict();
}

void OrderRecursion::Raise(const std::vector<double>& block) {
  if (order_ == 0 || p_order_ != order_) {
    throw std::logic_error("OrderRecursion::Raise needs a started, accepted order");
  }
  const int rows = this->rows();
  const int m = width_;
  const int q = order_ * m;
  const std::vector<double> ht = Transpose(block, rows, m);

  const std::vector<double> g = MatrixProduct(ht_, block, q, rows, m);
  const std::vector<double> w = MatrixProduct(ht, block, m, rows, m);
  const std::vector<double> m1 = MatrixProduct(p_, g, q, q, m);
  new_by_old_ = MatrixProduct(ht, h_, m, rows, q);
  const std::vector<double> gm1 = MatrixProduct(new_by_old_, m1, m, q, m);
  delta_inv_.resize(static_cast<std::size_t>(m) * m);
  for (int i = 0; i < m * m; ++i) delta_inv_[i] = w[i] - gm1[i];
  if (matinv(delta_inv_.data(), m, SingularityTest::kNegligiblePivot) == 0) singular_ = true;

  m2_ = MatrixProduct(m1, delta_inv_, q, m, m);
  const std::vector<double> correction = MatrixProduct(MatrixProduct(m2_, ht, q, m, rows), residual_, q, rows, 1);
  for (int i = 0; i < q; ++i) theta_[i] = theta_[i] - correction[i];
  const std::vector<double> beta = MatrixProduct(MatrixProduct(delta_inv_, ht, m, m, rows), residual_, m, rows, 1);
  theta_.insert(theta_.end(), beta.begin(), beta.end());

  // H <- [H h], and its transpose gains the rows of h'.
  std::vector<double> wider(static_cast<std::size_t>(rows) * (q + m));
  for (int r = 0; r < rows; ++r) {
    for (int j = 0; j < q; ++j) wider[r * (q + m) + j] = h_[r * q + j];
    for (int j = 0; j < m; ++j) wider[r * (q + m) + q + j] = block[r * m + j];
  }
  h_ = std::move(wider);
  ht_.insert(ht_.end(), ht.begin(), ht.end());
  ++order_;
  Predict();
}

void OrderRecursion::ExtendInverse() {
  if (p_order_ + 1 != order_) {
    throw std::logic_error("OrderRecursion::ExtendInverse needs a raised order");
  }
  const int m = width_;
  const int q = p_order_ * m;
  const int n = q + m;
  const std::vector<double> grown =
      MatrixProduct(MatrixProduct(m2_, new_by_old_, q, m, q), p_, q, q, q);
  std::vector<double> p(static_cast<std::size_t>(n) * n);
  for (int i = 0; i < q; ++i) {
    for (int j = 0; j < q; ++j) p[i * n + j] = p_[i * q + j] + grown[i * q + j];
    for (int j = 0; j < m; ++j) p[i * n + q + j] = -m2_[i * m + j];
  }
  for (int i = 0; i < m; ++i) {
    for (int j = 0; j < q; ++j) p[(q + i) * n + j] = -m2_[j * m + i];
    for (int j = 0; j < m; ++j) p[(q + i) * n + q + j] = delta_inv_[i * m + j];
  }
  p_ = std::move(p);
  p_order_ = order_;
}

}  // namespace sysid
