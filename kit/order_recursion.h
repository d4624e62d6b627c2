// File: order_recursion.h
//
// Least squares whose order is raised one lag at a time by block inversion.
//
// The regression of order n holds, side by side, the blocks of lags 1 .. n,
// each L rows by m columns (m signals per lag: (-y, u) in Korvane and in
// Lumisk's CAR pass, (-y, u, e) in Lumisk's CARMA pass). Raising the order
// appends the block h of the next lag and updates the estimate without
// solving afresh: with H, P = (H'H)^-1, theta and the residual r of the order
// below,
//
//   G  = H'h,  W = h'h,  M1 = P G,  Delta = W - (h'H) M1, inverted in place,
//   M2 = M1 Delta^-1,
//   theta(old) -= ((M2 h') r),   theta(new) = (Delta^-1 h') r,
//   H <- [H h],  prediction = H theta,  r = y - prediction,  J = r'r,
//
// and, once the caller accepts the new order, the inverse grows by blocks:
//
//   P <- [ P + ((M2 (h'H)) P)   -M2      ]
//        [ -M2'                 Delta^-1 ]
//
// Every product goes through matmul in the grouping written here (h'H as the
// transpose of H'h, whose sums are the same), and the
// inversions use matinv's negligible-pivot test without a message; singular()
// tells whether any of them found its matrix singular.

#ifndef SYSID_KIT_ORDER_RECURSION_H_
#define SYSID_KIT_ORDER_RECURSION_H_

#include <vector>

namespace sysid {

// One signal of a lag block, and whether it enters the regressor negated.
struct LagSignal {
  const double* values;
  bool negated;
};

// The rows-by-m block of lag `lag` (m = signals.size()): row r holds, for each
// signal in turn, its value at time first_time + r - lag, negated where asked.
[[nodiscard]] std::vector<double> LagBlock(const std::vector<LagSignal>& signals, int first_time,
                                           int rows, int lag);

class OrderRecursion {
 public:
  // `targets`: the L values fitted; `block_width`: the m columns of each lag.
  OrderRecursion(std::vector<double> targets, int block_width);

  // Order 1 from the block of lag 1: P = (H'H)^-1, theta = P (H'y).
  void Start(const std::vector<double>& block);

  // Appends the block of the next lag. P stays at the order below until
  // ExtendInverse(); the order can only be raised again after that.
  void Raise(const std::vector<double>& block);

  // Accepts the order of the last Raise: P becomes the inverse at that order.
  void ExtendInverse();

  int order() const { return order_; }
  int rows() const { return static_cast<int>(targets_.size()); }
  int block_width() const { return width_; }
  // Interleaved by lag: (lag-1 block, lag-2 block, ...), order * m values.
  const std::vector<double>& theta() const { return theta_; }
  const std::vector<double>& prediction() const { return prediction_; }
  const std::vector<double>& residual() const { return residual_; }
  double loss() const { return loss_; }
  // The inverse information matrix at order inverse_order().
  const std::vector<double>& inverse() const { return p_; }
  int inverse_order() const { return p_order_; }
  // True once any inversion of the run found its matrix singular: the
  // estimates are then without meaning.
  bool singular() const { return singular_; }

 private:
  void Predict();
  // Appends the columns of `block` to H' (as its last m rows) and returns
  // where they start.
  const double* AppendColumns(const std::vector<double>& block);

  std::vector<double> targets_;
  int width_;
  int order_ = 0;
  int p_order_ = 0;
  std::vector<double> ht_;       // the L x q regression matrix H, held as H' (q x L)
  std::vector<double> p_;        // q x q at p_order_
  std::vector<double> theta_;
  std::vector<double> prediction_;
  std::vector<double> residual_;
  double loss_ = 0.0;
  bool singular_ = false;
  // Kept from Raise for ExtendInverse.
  std::vector<double> m2_;         // q_old x m
  std::vector<double> new_by_old_; // h'H, m x q_old
  std::vector<double> delta_inv_;  // m x m
};

}  // namespace sysid

#endif  // SYSID_KIT_ORDER_RECURSION_H_
