// File: tracking_lanes.h
//
// The tracking experiment's two estimators laid side by side in lanes, so
// that one instruction advances several of them: Dumarel's recursive least
// squares with forgetting factor (one lambda a lane) and Brevane's
// sliding-window update (one window a lane). Each quantity is an array of
// kLanes values, one a lane, and every lane does exactly the operations of
// the scalar estimator, in the same order (ForgettingFactorRls::Update,
// SlidingWindowLs::Step): the lanes' results are the scalar ones to the last
// bit, whatever vector unit carries them. A sum that the scalar estimator
// forms with matmul starts from 0.0 here too, save where a step says why that
// 0.0 cannot show in the result.

#ifndef SYSID_TOOLS_LAB_TRACKING_LANES_H_
#define SYSID_TOOLS_LAB_TRACKING_LANES_H_

namespace sysid::lab {

inline constexpr int kLanes = 4;
// Four doubles in one vector (GCC's vector extension): arithmetic on it is
// lane by lane, IEEE double in each lane, with no fused multiply-add under
// -ffp-contract=off. Aligned as a double, so that any container holds it.
typedef double Lane __attribute__((vector_size(kLanes * sizeof(double)), aligned(alignof(double))));

// A lane-by-lane comparison's result: all bits set in a lane where it holds.
typedef long long LaneMask __attribute__((vector_size(kLanes * sizeof(long long))));

// Whether any lane of `mask` is set.
[[gnu::always_inline]] inline bool AnyLane(const LaneMask& mask) {
  long long any = 0;
  for (int l = 0; l < kLanes; ++l) any |= mask[l];
  return any != 0;
}

// |x| in every lane (the sign bit cleared).
[[gnu::always_inline]] inline Lane Abs(const Lane& x) {
  const LaneMask magnitude = {} ;
  return reinterpret_cast<Lane>(reinterpret_cast<LaneMask>(x) & (magnitude + 0x7fffffffffffffffLL));
}

// The same value in every lane.
[[gnu::always_inline]] inline Lane Broadcast(double value) {
  const Lane zero = {};
  return zero + value;
}

// P (2-by-2, row-major: p[0] .. p[3]) and theta = (a, b) of each lane.
struct LaneState {
  Lane p[4];
  Lane theta[2];
};

// One step of recursive least squares with forgetting factor lambda[l] in
// every lane, on the target y[l] with regressor (f0[l], f1[l]).
[[gnu::always_inline]] inline void ForgettingStep(LaneState& x, const Lane& lambda, const Lane& f0,
                                                  const Lane& f1, const Lane& y) {
  // P stays symmetric to the last bit: it starts as p0 I, and while p1 = p2
  // the sums r = phi^T P and g = P phi are the same products added in the
  // same order, so r = g, and g0 r1 = g1 r0 (a product commutes; a NaN here
  // is always the processor's one default NaN). So p2 is p1, and r is g.
  const Lane p0 = x.p[0], p1 = x.p[1], p3 = x.p[3];
  // g = P phi (= r), s = r phi. These sums drop the 0.0 they start from,
  // which only turns a -0.0 into +0.0: g ends as a factor (of s, which is
  // added to lambda, of the products g g^T, and of the gains, added to a
  // theta that is never -0.0: it starts at +0.0), and the prediction is
  // taken from a target that is never -0.0 (a simulated output is a sum ending
  // in its noise, and the noise is never -0.0). Of g g^T, g0 g0 and g1 g1 are
  // never -0.0, and g0 g1 is taken from a p1 that is never -0.0 (it starts at
  // +0.0, and a difference or a quotient by lambda <= 1 turns nothing else
  // into -0.0).
  const Lane g0 = p0 * f0 + p1 * f1;
  const Lane g1 = p1 * f0 + p3 * f1;
  const Lane s = g0 * f0 + g1 * f1;
  // P <- (P - g r / (lambda + s)) / lambda, first: the next step waits on it.
  x.p[0] = (p0 - g0 * g0 / (lambda + s)) / lambda;
  x.p[1] = (p1 - g0 * g1 / (lambda + s)) / lambda;
  x.p[2] = x.p[1];
  x.p[3] = (p3 - g1 * g1 / (lambda + s)) / lambda;
  const Lane gain0 = g0 / (lambda + s);
  const Lane gain1 = g1 / (lambda + s);
  const Lane prediction = f0 * x.theta[0] + f1 * x.theta[1];
  x.theta[0] = x.theta[0] + gain0 * (y - prediction);
  x.theta[1] = x.theta[1] + gain1 * (y - prediction);
}

// Takes the sample y[l] with regressor (phi0[l], phi1[l]) into each lane's
// least-squares estimate (weight 1) or out of it (weight -1).
[[gnu::always_inline]] inline LaneState WindowUpdate(const LaneState& in, const Lane& f0,
                                                     const Lane& f1, const Lane& y,
                                                     double weight) {
  const Lane zero = {};
  const Lane p0 = in.p[0], p1 = in.p[1], p2 = in.p[2], p3 = in.p[3];
  // g = P phi, r = phi^T P, s = r phi, the prediction phi^T theta, and g phi^T.
  // Here a sum drops the 0.0 it starts from: that 0.0 only turns a -0.0 into
  // +0.0, and none of these sums' zeros shows its sign in the result. g and
  // g phi^T end as factors, of M's terms (each M sum keeps its 0.0) and of
  // theta's step, added to a theta that is never -0.0 (it starts as a sum from
  // 0.0); s is added to the weight; the prediction is taken from a target that
  // is never -0.0 (a simulated output is a sum ending in its noise, and the
  // noise is never -0.0).
  const Lane g0 = p0 * f0 + p1 * f1;
  const Lane g1 = p2 * f0 + p3 * f1;
  const Lane r0 = f0 * p0 + f1 * p2;
  const Lane r1 = f0 * p1 + f1 * p3;
  const Lane s = r0 * f0 + r1 * f1;
  const Lane prediction = f0 * in.theta[0] + f1 * in.theta[1];
  // M = (g phi^T) P.
  const Lane gf00 = g0 * f0, gf01 = g0 * f1;
  const Lane gf10 = g1 * f0, gf11 = g1 * f1;
  const Lane m0 = (zero + gf00 * p0) + gf01 * p2;
  const Lane m1 = (zero + gf00 * p1) + gf01 * p3;
  const Lane m2 = (zero + gf10 * p0) + gf11 * p2;
  const Lane m3 = (zero + gf10 * p1) + gf11 * p3;
  // P first: the next step waits on it, not on theta.
  LaneState out;
  out.p[0] = p0 - m0 / (s + weight);
  out.p[1] = p1 - m1 / (s + weight);
  out.p[2] = p2 - m2 / (s + weight);
  out.p[3] = p3 - m3 / (s + weight);
  out.theta[0] = in.theta[0] + g0 * (y - prediction) / (s + weight);
  out.theta[1] = in.theta[1] + g1 * (y - prediction) / (s + weight);
  return out;
}

}  // namespace sysid::lab

#endif  // SYSID_TOOLS_LAB_TRACKING_LANES_H_
