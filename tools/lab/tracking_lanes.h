// File: tracking_lanes.h
//
// The tracking experiment's two estimators laid side by side in lanes, so
// that one instruction advances several of them: Dumarel's recursive least
// squares with forgetting factor (one lambda a lane) and Brevane's
// sliding-window update (one window a lane). Each quantity is an array of
// kLanes values, one a lane, and every lane does exactly the operations of
// the scalar estimator, in the same order (ForgettingFactorRls::Update,
// SlidingWindowLs::Step): the lanes' results are the scalar ones to the last
// bit, whatever vector width the compiler gives the loops. A sum that the
// scalar estimator forms with matmul starts from 0.0 here too.

#ifndef SYSID_TOOLS_LAB_TRACKING_LANES_H_
#define SYSID_TOOLS_LAB_TRACKING_LANES_H_

namespace sysid::lab {

inline constexpr int kLanes = 4;
using Lane = double[kLanes];

// P (2-by-2, row-major: p[0] .. p[3]) and theta = (a, b) of each lane.
struct LaneState {
  Lane p[4];
  Lane theta[2];
};

// One step of recursive least squares with forgetting factor lambda[l] in
// every lane, all lanes on the same target y with regressor (phi0, phi1).
[[gnu::always_inline]] inline void ForgettingStep(LaneState& x, const double* lambda, double phi0, double phi1,
                           double y) {
  for (int l = 0; l < kLanes; ++l) {
    const double p0 = x.p[0][l], p1 = x.p[1][l], p2 = x.p[2][l], p3 = x.p[3][l];
    // r = phi^T P, s = r phi, g = P phi.
    const double r0 = (0.0 + phi0 * p0) + phi1 * p2;
    const double r1 = (0.0 + phi0 * p1) + phi1 * p3;
    const double s = r0 * phi0 + r1 * phi1;
    const double g0 = (0.0 + p0 * phi0) + p1 * phi1;
    const double g1 = (0.0 + p2 * phi0) + p3 * phi1;
    const double gain0 = g0 / (lambda[l] + s);
    const double gain1 = g1 / (lambda[l] + s);
    // P <- (P - g r / (lambda + s)) / lambda.
    x.p[0][l] = (p0 - (0.0 + g0 * r0) / (lambda[l] + s)) / lambda[l];
    x.p[1][l] = (p1 - (0.0 + g0 * r1) / (lambda[l] + s)) / lambda[l];
    x.p[2][l] = (p2 - (0.0 + g1 * r0) / (lambda[l] + s)) / lambda[l];
    x.p[3][l] = (p3 - (0.0 + g1 * r1) / (lambda[l] + s)) / lambda[l];
    const double prediction = (0.0 + phi0 * x.theta[0][l]) + phi1 * x.theta[1][l];
    x.theta[0][l] = x.theta[0][l] + gain0 * (y - prediction);
    x.theta[1][l] = x.theta[1][l] + gain1 * (y - prediction);
  }
}

// Takes the sample y[l] with regressor (phi0[l], phi1[l]) into each lane's
// least-squares estimate (weight 1) or out of it (weight -1), from `in`
// into `out` (which may be `in`).
[[gnu::always_inline]] inline void WindowUpdate(const LaneState& in, const Lane& phi0, const Lane& phi1, const Lane& y,
                         double weight, LaneState& out) {
  for (int l = 0; l < kLanes; ++l) {
    const double p0 = in.p[0][l], p1 = in.p[1][l], p2 = in.p[2][l], p3 = in.p[3][l];
    const double f0 = phi0[l], f1 = phi1[l];
    // g = P phi, r = phi^T P, s = r phi, the prediction phi^T theta.
    const double g0 = (0.0 + p0 * f0) + p1 * f1;
    const double g1 = (0.0 + p2 * f0) + p3 * f1;
    const double r0 = (0.0 + f0 * p0) + f1 * p2;
    const double r1 = (0.0 + f0 * p1) + f1 * p3;
    const double s = (0.0 + r0 * f0) + r1 * f1;
    const double prediction = (0.0 + f0 * in.theta[0][l]) + f1 * in.theta[1][l];
    // M = (g phi^T) P.
    const double gf00 = 0.0 + g0 * f0, gf01 = 0.0 + g0 * f1;
    const double gf10 = 0.0 + g1 * f0, gf11 = 0.0 + g1 * f1;
    const double m0 = (0.0 + gf00 * p0) + gf01 * p2;
    const double m1 = (0.0 + gf00 * p1) + gf01 * p3;
    const double m2 = (0.0 + gf10 * p0) + gf11 * p2;
    const double m3 = (0.0 + gf10 * p1) + gf11 * p3;
    const double theta0 = in.theta[0][l], theta1 = in.theta[1][l];
    out.theta[0][l] = theta0 + g0 * (y[l] - prediction) / (s + weight);
    out.theta[1][l] = theta1 + g1 * (y[l] - prediction) / (s + weight);
    out.p[0][l] = p0 - m0 / (s + weight);
    out.p[1][l] = p1 - m1 / (s + weight);
    out.p[2][l] = p2 - m2 / (s + weight);
    out.p[3][l] = p3 - m3 / (s + weight);
  }
}

}  // namespace sysid::lab

#endif  // SYSID_TOOLS_LAB_TRACKING_LANES_H_
