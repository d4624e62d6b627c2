#include "small_matrix.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "matrix.h"

namespace sysid {
namespace {

// The fixed-size product against matmul, bit for bit, on operands whose
// values span many magnitudes (sums that cancel, products that round) and
// hold zeros of both signs: the sign of a zero sum shows whether the sum
// starts from +0.0 as matmul's does.
// Values that span many magnitudes (sums that cancel, products that round)
// and zeros of both signs: the sign of a zero sum shows whether the sum
// starts from +0.0 as matmul's does.
double MixedValue(std::mt19937_64& engine) {
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-30, 30), kind(0, 9);
  const int k = kind(engine);
  if (k == 0) return 0.0;
  if (k == 1) return -0.0;
  return std::ldexp(mantissa(engine), exponent(engine));
}

std::uint64_t Bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// The fixed-size kernels of one build, as a caller inlines them.
struct Kernels {
  void (*product)(const double* a, const double* b, double* c);
  double (*dot)(const double* a, const double* b);
  void (*shrink)(const double* g, const double* h, double* c);
};

template <int M, int N, int K>
Kernels BaselineKernels() {
  return {[](const double* a, const double* b, double* c) { SmallMatmul<M, N, K>(a, b, c); },
          [](const double* a, const double* b) { return SmallDot<N>(a, b); },
          [](const double* g, const double* h, double* c) { SmallIdentityMinusOuter<N>(g, h, c); }};
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same kernels inlined into functions built for AVX2, as Korvane's pure
// AIC search builds them: four lanes to a register must give the same bits.
template <int M, int N, int K>
[[gnu::target("avx2")]] void Avx2Product(const double* a, const double* b, double* c) {
  SmallMatmul<M, N, K>(a, b, c);
}
template <int N>
[[gnu::target("avx2")]] double Avx2Dot(const double* a, const double* b) {
  return SmallDot<N>(a, b);
}
template <int N>
[[gnu::target("avx2")]] void Avx2Shrink(const double* g, const double* h, double* c) {
  SmallIdentityMinusOuter<N>(g, h, c);
}
template <int M, int N, int K>
Kernels Avx2Kernels() {
  return {Avx2Product<M, N, K>, Avx2Dot<N>, Avx2Shrink<N>};
}
#endif

// Each build's fixed-size product against matmul, bit for bit; for a row
// times a column also SmallDot, and for square sizes I - g h' against the
// outer product by matmul subtracted from the identity.
template <int M, int N, int K>
void ExpectSameBitsAsMatmul(std::mt19937_64& engine) {
  SCOPED_TRACE(testing::Message() << M << "x" << N << " times " << N << "x" << K);
  std::vector<std::pair<const char*, Kernels>> builds = {{"baseline", BaselineKernels<M, N, K>()}};
#if defined(__x86_64__) && defined(__GNUC__)
  if (HasProductInstructions(ProductInstructions::kAvx2)) {
    builds.emplace_back("avx2", Avx2Kernels<M, N, K>());
  }
#endif
  for (const auto& [name, kernels] : builds) {
    SCOPED_TRACE(name);
    for (int trial = 0; trial < 200; ++trial) {
      double a[M * N], b[N * K], fixed[M * K], general[M * K];
      for (double& x : a) x = MixedValue(engine);
      for (double& x : b) x = MixedValue(engine);
      kernels.product(a, b, fixed);
      matmul(a, b, M, N, K, general);
      for (int i = 0; i < M * K; ++i) ASSERT_EQ(Bits(fixed[i]), Bits(general[i])) << "element " << i;
      if constexpr (M == 1 && K == 1) {
        ASSERT_EQ(Bits(kernels.dot(a, b)), Bits(general[0]));
      }
      if constexpr (M == N && N == K) {
        double outer[N * N], shrink[N * N];
        matmul(a, b, N, 1, N, outer);  // the first column of a times the first row of b
        kernels.shrink(a, b, shrink);
        for (int i = 0; i < N; ++i) {
          for (int j = 0; j < N; ++j) {
            const double expected = (i == j ? 1.0 : 0.0) - outer[i * N + j];
            ASSERT_EQ(Bits(shrink[i * N + j]), Bits(expected)) << "I - g h' at " << i << ", " << j;
          }
        }
      }
    }
  }
}

TEST(SmallMatmul, SameBitsAsMatmulForTheEstimatorsSizes) {
  std::mt19937_64 engine(5);
  ExpectSameBitsAsMatmul<1, 2, 2>(engine);
  ExpectSameBitsAsMatmul<2, 2, 1>(engine);
  ExpectSameBitsAsMatmul<2, 1, 2>(engine);
  ExpectSameBitsAsMatmul<2, 2, 2>(engine);
  ExpectSameBitsAsMatmul<1, 2, 1>(engine);
  ExpectSameBitsAsMatmul<4, 4, 1>(engine);
  ExpectSameBitsAsMatmul<4, 1, 4>(engine);
  ExpectSameBitsAsMatmul<4, 4, 4>(engine);
  ExpectSameBitsAsMatmul<1, 4, 1>(engine);
  ExpectSameBitsAsMatmul<6, 6, 1>(engine);
  ExpectSameBitsAsMatmul<1, 6, 6>(engine);
  ExpectSameBitsAsMatmul<6, 6, 6>(engine);
  ExpectSameBitsAsMatmul<1, 6, 1>(engine);
  ExpectSameBitsAsMatmul<5, 7, 3>(engine);  // a remainder beside matmul's four columns
}

// The pure AIC search's sizes, 2 to 10 parameters: every remainder of rows
// and columns beside the blocks of four.
template <int... Ns>
void ExpectSameBitsForSizes(std::mt19937_64& engine) {
  (ExpectSameBitsAsMatmul<Ns, Ns, Ns>(engine), ...);
  (ExpectSameBitsAsMatmul<1, Ns, Ns>(engine), ...);
  (ExpectSameBitsAsMatmul<Ns, Ns, 1>(engine), ...);
  (ExpectSameBitsAsMatmul<Ns, 1, Ns>(engine), ...);
}

TEST(SmallMatmul, SameBitsAsMatmulForThePureAicSearchSizes) {
  std::mt19937_64 engine(11);
  ExpectSameBitsForSizes<2, 3, 4, 5, 6, 7, 8, 9, 10>(engine);
}

// -0.0 times a positive number summed from +0.0 is +0.0, not -0.0.
TEST(SmallMatmul, AnEmptyOrNegativeZeroSumIsPositiveZero) {
  const double row[2] = {-0.0, 1.0};
  const double col[2] = {1.0, -0.0};
  EXPECT_FALSE(std::signbit(SmallDot<2>(row, col)));
}

}  // namespace
}  // namespace sysid
