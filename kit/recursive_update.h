// File: recursive_update.h
//
// The common end of one step of the recursive estimators that update in the
// gain form: recursive extended least squares (Garvent) and recursive
// instrumental variables (Elvaris). Each forms its own vector q and scalar s
// first (extended least squares q = P phi and s = (phi^T P) phi, instrumental
// variables q = P z and s = phi^T q); the rest of the step is the same:
//
//   K(i)      = q(i) / (1 + s)
//   theta(i)  = theta(i) + K(i) (y - phi^T theta)   phi^T theta by the product, with
//                                                   the theta of the last step
//   P         = (I - K phi^T) P                     K phi^T and the product by
//                                                   SmallMatmul, the product formed
//                                                   apart and copied into P
//
// P is never symmetrised. Everything lives on the stack: nothing is allocated.

#ifndef SYSID_KIT_RECURSIVE_UPDATE_H_
#define SYSID_KIT_RECURSIVE_UPDATE_H_

#include <algorithm>

#include "small_matrix.h"

namespace sysid {

// Updates theta (N values) and P (N-by-N, row-major) for the new sample y
// with regressor phi, from the caller's q (N values) and s.
template <int N>
void UpdateInGainForm(const double* q, double s, const double* phi, double y, double* theta,
                      double* p) {
  double gain[N];
  for (int i = 0; i < N; ++i) gain[i] = q[i] / (1 + s);

  double prediction;
  prediction = SmallDot<N>(phi, theta);
  const double error = y - prediction;
  for (int i = 0; i < N; ++i) theta[i] = theta[i] + gain[i] * error;

  double gain_phi[N * N];
  SmallMatmul<N, 1, N>(gain, phi, gain_phi);
  double shrink[N * N];
  for (int i = 0; i < N; ++i) {
    for (int j = 0; j < N; ++j) shrink[i * N + j] = (i == j ? 1.0 : 0.0) - gain_phi[i * N + j];
  }
  double product[N * N];
  SmallMatmul<N, N, N>(shrink, p, product);
  std::copy(product, product + N * N, p);
}

}  // namespace sysid

#endif  // SYSID_KIT_RECURSIVE_UPDATE_H_
