// File: small_matrix.h
//
// The matrix product for operands whose sizes are known when the program is
// compiled: the 1-by-2, 2-by-2, 4-by-4 and 6-by-6 operands of the recursive
// estimators and the 2-by-2 to 10-by-10 ones of Korvane's pure AIC search.
// The product is inline and its loops have fixed bounds, so that the compiler
// can unroll them and keep the operands in registers, where the general matmul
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

// Two and four doubles side by side: each lane is multiplied and added on its
// own, rounded as the scalar operations round it, whatever registers the
// machine holds them in.
typedef double Pair __attribute__((vector_size(16)));
typedef double Quad __attribute__((vector_size(32)));

// Unaligned loads and stores, the vectors passed by reference (a vector of
// four passed by value would depend on the machine's calling convention).
template <typename V>
[[gnu::always_inline]] inline void Load(V& v, const double* p) {
  std::memcpy(&v, p, sizeof v);
}

template <typename V>
[[gnu::always_inline]] inline void Store(double* p, const V& v) {
  std::memcpy(p, &v, sizeof v);
}

// Rows i0 .. i0+R-1 of C (M-by-K) = A (M-by-N) times B (N-by-K): the R * K
// sums side by side, the columns of each row in fours, then a two and a one
// as K leaves them.
template <int R, int N, int K>
[[gnu::always_inline]] inline void RowsTimes(const double* a, const double* b, double* c) {
  constexpr int kQuads = K / 4;
  constexpr bool kPair = K % 4 >= 2;
  constexpr bool kOdd = K % 2 != 0;
  Quad quad_sum[R][kQuads > 0 ? kQuads : 1];
  Pair pair_sum[R];
  double odd_sum[R];
  for (int r = 0; r < R; ++r) {
    for (int g = 0; g < kQuads; ++g) quad_sum[r][g] = Quad{0.0, 0.0, 0.0, 0.0};
    pair_sum[r] = Pair{0.0, 0.0};
    odd_sum[r] = 0.0;
  }
  for (int l = 0; l < N; ++l) {
    const double* b_row = b + l * K;
    Quad b_quad[kQuads > 0 ? kQuads : 1];
    Pair b_pair;
    for (int g = 0; g < kQuads; ++g) Load(b_quad[g], b_row + 4 * g);
    if constexpr (kPair) Load(b_pair, b_row + 4 * kQuads);
    for (int r = 0; r < R; ++r) {
      const double x = a[r * N + l];
      for (int g = 0; g < kQuads; ++g) quad_sum[r][g] = quad_sum[r][g] + Quad{x, x, x, x} * b_quad[g];
      if constexpr (kPair) pair_sum[r] = pair_sum[r] + Pair{x, x} * b_pair;
      if constexpr (kOdd) odd_sum[r] = odd_sum[r] + x * b_row[K - 1];
    }
  }
  for (int r = 0; r < R; ++r) {
    double* out = c + r * K;
    for (int g = 0; g < kQuads; ++g) Store(out + 4 * g, quad_sum[r][g]);
    if constexpr (kPair) Store(out + 4 * kQuads, pair_sum[r]);
    if constexpr (kOdd) out[K - 1] = odd_sum[r];
  }
}

}  // namespace small_matrix

// The product of a row and a column of N values, as the 1-by-1 matmul.
template <int N>
[[gnu::always_inline]] inline double SmallDot(const double* a, const double* b) {
  double sum = 0.0;
  for (int l = 0; l < N; ++l) sum = sum + a[l] * b[l];
  return sum;
}

// C (M-by-K) = A (M-by-N) times B (N-by-K), row-major. C must not share
// storage with A or B.
template <int M, int N, int K>
[[gnu::always_inline]] inline void SmallMatmul(const double* a, const double* b, double* c) {
  if constexpr (K == 1) {
    for (int i = 0; i < M; ++i) c[i] = SmallDot<N>(a + i * N, b);
  } else {
    // Four rows at a time, then the three, two or one left.
    constexpr int kRest = M % 4;
    for (int i = 0; i + 4 <= M; i += 4) small_matrix::RowsTimes<4, N, K>(a + i * N, b, c + i * K);
    if constexpr (kRest > 0) {
      small_matrix::RowsTimes<kRest, N, K>(a + (M - kRest) * N, b, c + (M - kRest) * K);
    }
  }
}

// C (N-by-N) = I - g h', g and h columns of N values: each product
// g(i) h(j) formed as the N-by-1 times 1-by-N SmallMatmul forms it (0.0 plus
// the one term), then subtracted from 1.0 on the diagonal and from 0.0 off it.
template <int N>
[[gnu::always_inline]] inline void SmallIdentityMinusOuter(const double* g, const double* h,
                                                           double* c) {
  constexpr int kQuads = N / 4;
  constexpr bool kPair = N % 4 >= 2;
  constexpr bool kOdd = N % 2 != 0;
  const small_matrix::Quad quad_zero = {0.0, 0.0, 0.0, 0.0};
  const small_matrix::Pair pair_zero = {0.0, 0.0};
  for (int i = 0; i < N; ++i) {
    const double x = g[i];
    double* row = c + i * N;
    for (int q = 0; q < kQuads; ++q) {
      small_matrix::Quad y;
      small_matrix::Load(y, h + 4 * q);
      small_matrix::Store(row + 4 * q, quad_zero - (quad_zero + small_matrix::Quad{x, x, x, x} * y));
    }
    if constexpr (kPair) {
      small_matrix::Pair y;
      small_matrix::Load(y, h + 4 * kQuads);
      small_matrix::Store(row + 4 * kQuads, pair_zero - (pair_zero + small_matrix::Pair{x, x} * y));
    }
    if constexpr (kOdd) row[N - 1] = 0.0 - (0.0 + x * h[N - 1]);
    row[i] = 1.0 - (0.0 + x * h[i]);
  }
}

}  // namespace sysid

#endif  // SYSID_KIT_SMALL_MATRIX_H_
