// File: small_matrix.h
//
// The matrix product for operands whose sizes are known when the program is
// compiled: the 1-by-2, 2-by-2, 4-by-4 and 6-by-6 operands of the recursive
// estimators and the 2-by-2 to 10-by-10 ones of Korvane's pure AIC search.
// The product is inline and its loops have fixed bounds, so that the compiler
// unrolls them and keeps the operands in registers, where the general matmul
// (matrix.h) is called out of line and loops over run-time sizes.
//
// Each C(i, j) is computed exactly as matmul computes it: cleared to 0.0,
// then the terms A(i, l) * B(l, j) added in increasing l, the running sum
// rounded after each term. The results are the same to the last bit. The
// columns of a row of C are summed side by side, four and two to a vector:
// each lane is multiplied and added on its own, as the scalar sum, so that a
// caller built for a wider instruction set (a function with
// [[gnu::target("avx2")]] into which these are inlined) gets the same bits.

#ifndef SYSID_KIT_SMALL_MATRIX_H_
#define SYSID_KIT_SMALL_MATRIX_H_

#include <cstring>

namespace sysid {

namespace small_matrix {

typedef double Pair __attribute__((vector_size(16)));
typedef double Quad __attribute__((vector_size(32)));

// Unaligned loads and stores, the vectors passed by reference.
template <typename V>
[[gnu::always_inline]] inline void Load(V& v, const double* p) {
  std::memcpy(&v, p, sizeof v);
}

template <typename V>
[[gnu::always_inline]] inline void Store(double* p, const V& v) {
  std::memcpy(p, &v, sizeof v);
}

// Row c (K values) = row a (N values) times B (N-by-K): the K sums side by
// side, the columns in fours, then a two and a one as K leaves them.
template <int N, int K>
[[gnu::always_inline]] inline void RowTimes(const double* a, const double* b, double* c) {
  constexpr int kQuads = K / 4;
  constexpr bool kPair = K % 4 >= 2;
  constexpr bool kOdd = K % 2 != 0;
  Quad quad_sum[kQuads > 0 ? kQuads : 1];
  Pair pair_sum = {0.0, 0.0};
  double odd_sum = 0.0;
#pragma GCC unroll 4
  for (int g = 0; g < kQuads; ++g) quad_sum[g] = Quad{0.0, 0.0, 0.0, 0.0};
#pragma GCC unroll 16
  for (int l = 0; l < N; ++l) {
    const double x = a[l];
    const double* b_row = b + l * K;
#pragma GCC unroll 4
    for (int g = 0; g < kQuads; ++g) {
      Quad y;
      Load(y, b_row + 4 * g);
      quad_sum[g] = quad_sum[g] + Quad{x, x, x, x} * y;
    }
    if constexpr (kPair) {
      Pair y;
      Load(y, b_row + 4 * kQuads);
      pair_sum = pair_sum + Pair{x, x} * y;
    }
    if constexpr (kOdd) odd_sum = odd_sum + x * b_row[K - 1];
  }
#pragma GCC unroll 4
  for (int g = 0; g < kQuads; ++g) Store(c + 4 * g, quad_sum[g]);
  if constexpr (kPair) Store(c + 4 * kQuads, pair_sum);
  if constexpr (kOdd) c[K - 1] = odd_sum;
}

}  // namespace small_matrix

// The product of a row and a column of N values, as the 1-by-1 matmul.
template <int N>
[[gnu::always_inline]] inline double SmallDot(const double* a, const double* b) {
  double sum = 0.0;
#pragma GCC unroll 16
  for (int l = 0; l < N; ++l) sum = sum + a[l] * b[l];
  return sum;
}

// C (M-by-K) = A (M-by-N) times B (N-by-K), row-major. C must not share
// storage with A or B.
template <int M, int N, int K>
[[gnu::always_inline]] inline void SmallMatmul(const double* a, const double* b, double* c) {
#pragma GCC unroll 16
  for (int i = 0; i < M; ++i) {
    if constexpr (K == 1) {
      c[i] = SmallDot<N>(a + i * N, b);
    } else {
      small_matrix::RowTimes<N, K>(a + i * N, b, c + i * K);
    }
  }
}

}  // namespace sysid

#endif  // SYSID_KIT_SMALL_MATRIX_H_
