#include "order_recursion.h"

#include <cstddef>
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

namespace {

// out = (A C) v for A (k-by-m), C (m-by-L) and v (L values), without
// forming A C: each (A C)(i, r) is summed from 0.0 over increasing l, and
// out(i) from 0.0 over increasing r, as matmul sums A C and then (A C) v.
// Four rows of A at a time keep four sums in flight.
void ProductTimesVector(const double* a, int k, int m, const double* c, int rows, const double* v,
                        double* out) {
  int i = 0;
  for (; i + 4 <= k; i += 4) {
    const double* a0 = a + static_cast<std::ptrdiff_t>(i) * m;
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    for (int r = 0; r < rows; ++r) {
      double t0 = 0.0, t1 = 0.0, t2 = 0.0, t3 = 0.0;
      for (int l = 0; l < m; ++l) {
        const double x = c[static_cast<std::ptrdiff_t>(l) * rows + r];
        t0 = t0 + a0[l] * x;
        t1 = t1 + a0[m + l] * x;
        t2 = t2 + a0[2 * m + l] * x;
        t3 = t3 + a0[3 * m + l] * x;
      }
      s0 = s0 + t0 * v[r];
      s1 = s1 + t1 * v[r];
      s2 = s2 + t2 * v[r];
      s3 = s3 + t3 * v[r];
    }
    out[i] = s0;
    out[i + 1] = s1;
    out[i + 2] = s2;
    out[i + 3] = s3;
  }
  for (; i < k; ++i) {
    const double* ai = a + static_cast<std::ptrdiff_t>(i) * m;
    double s = 0.0;
    for (int r = 0; r < rows; ++r) {
      double t = 0.0;
      for (int l = 0; l < m; ++l) t = t + ai[l] * c[static_cast<std::ptrdiff_t>(l) * rows + r];
      s = s + t * v[r];
    }
    out[i] = s;
  }
}

}  // namespace

OrderRecursion::OrderRecursion(std::vector<double> targets, int block_width)
    : targets_(std::move(targets)), width_(block_width) {}

void OrderRecursion::Predict() {
  const int rows = this->rows();
  const int q = order_ * width_;
  // H theta read from the columns of H: prediction(r) sums theta(l) H(r, l)
  // in increasing l, the terms of H theta.
  prediction_.resize(rows);
  matmul(theta_.data(), ht_.data(), 1, q, rows, prediction_.data());
  residual_.resize(rows);
  for (int i = 0; i < rows; ++i) residual_[i] = targets_[i] - prediction_[i];
  matmul(residual_.data(), residual_.data(), 1, rows, 1, &loss_);
}

const double* OrderRecursion::AppendColumns(const std::vector<double>& block) {
  const int rows = this->rows();
  const int m = width_;
  const std::size_t first = ht_.size();
  ht_.resize(first + static_cast<std::size_t>(m) * rows);
  double* columns = ht_.data() + first;
  for (int r = 0; r < rows; ++r) {
    for (int j = 0; j < m; ++j) columns[static_cast<std::size_t>(j) * rows + r] = block[r * m + j];
  }
  return columns;
}

void OrderRecursion::Start(const std::vector<double>& block) {
  const int rows = this->rows();
  const int m = width_;
  ht_.clear();
  const double* ht = AppendColumns(block);
  p_.resize(static_cast<std::size_t>(m) * m);
  matmul(ht, block.data(), m, rows, m, p_.data());
  if (matinv(p_.data(), m, SingularityTest::kNegligiblePivot) == 0) singular_ = true;
  std::vector<double> hy(m);
  matmul(ht, targets_.data(), m, rows, 1, hy.data());
  theta_.resize(m);
  matmul(p_.data(), hy.data(), m, m, 1, theta_.data());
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
  // h' joins H' as its last m rows; H' above it is the order below.
  const double* ht = AppendColumns(block);
  const double* old_ht = ht_.data();

  std::vector<double> g(static_cast<std::size_t>(q) * m), w(static_cast<std::size_t>(m) * m);
  std::vector<double> m1(static_cast<std::size_t>(q) * m);
  matmul(old_ht, block.data(), q, rows, m, g.data());
  matmul(ht, block.data(), m, rows, m, w.data());
  matmul(p_.data(), g.data(), q, q, m, m1.data());
  // h'H is the transpose of G = H'h: element (i, j) sums h(r, i) H(r, j) in
  // increasing r, the products of G(j, i) in the same order.
  new_by_old_.resize(static_cast<std::size_t>(m) * q);
  for (int i = 0; i < m; ++i) {
    for (int j = 0; j < q; ++j) new_by_old_[i * q + j] = g[j * m + i];
  }
  std::vector<double> gm1(static_cast<std::size_t>(m) * m);
  matmul(new_by_old_.data(), m1.data(), m, q, m, gm1.data());
  delta_inv_.resize(static_cast<std::size_t>(m) * m);
  for (int i = 0; i < m * m; ++i) delta_inv_[i] = w[i] - gm1[i];
  if (matinv(delta_inv_.data(), m, SingularityTest::kNegligiblePivot) == 0) singular_ = true;

  m2_.resize(static_cast<std::size_t>(q) * m);
  matmul(m1.data(), delta_inv_.data(), q, m, m, m2_.data());
  // (M2 h') r and (Delta^-1 h') r, each element of M2 h' and Delta^-1 h'
  // summed where it is used.
  std::vector<double> correction(q), beta(m);
  ProductTimesVector(m2_.data(), q, m, ht, rows, residual_.data(), correction.data());
  for (int i = 0; i < q; ++i) theta_[i] = theta_[i] - correction[i];
  ProductTimesVector(delta_inv_.data(), m, m, ht, rows, residual_.data(), beta.data());
  theta_.insert(theta_.end(), beta.begin(), beta.end());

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
