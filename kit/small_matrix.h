// File: small_matrix.h
//
// The matrix product for operands whose sizes are known when the program is
// compiled: the 1-by-2, 2-by-2, 4-by-4 and 6-by-6 operands of the recursive
// estimators and the small normal equations of the order experiment. The
// product is inline and its loops have fixed bounds, so that the compiler
// unrolls them and keeps the operands in registers, where the general matmul
// (matrix.h) is called out of line and loops over run-time sizes.
//
// Each C(i, j) is computed exactly as matmul computes it: cleared to 0.0,
// then the terms A(i, l) * B(l, j) added in increasing l, the running sum
// rounded after each term. The results are the same to the last bit.

#ifndef SYSID_KIT_SMALL_MATRIX_H_
#define SYSID_KIT_SMALL_MATRIX_H_

namespace sysid {

// C (M-by-K) = A (M-by-N) times B (N-by-K), row-major. C must not share
// storage with A or B.
template <int M, int N, int K>
inline void SmallMatmul(const double* a, const double* b, double* c) {
  for (int i = 0; i < M; ++i) {
    for (int j = 0; j < K; ++j) {
      double sum = 0.0;
      for (int l = 0; l < N; ++l) sum = sum + a[i * N + l] * b[l * K + j];
      c[i * K + j] = sum;
    }
  }
}

// The product of a row and a column of N values, as the 1-by-1 matmul.
template <int N>
inline double SmallDot(const double* a, const double* b) {
  double sum = 0.0;
  for (int l = 0; l < N; ++l) sum = sum + a[l] * b[l];
  return sum;
}

}  // namespace sysid

#endif  // SYSID_KIT_SMALL_MATRIX_H_
