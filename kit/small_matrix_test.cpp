#include "small_matrix.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "matrix.h"

namespace sysid {
namespace {

// The fixed-size product against matmul, bit for bit, on operands whose
// values span many magnitudes (sums that cancel, products that round) and
// hold zeros of both signs: the sign of a zero sum shows whether the sum
// starts from +0.0 as matmul's does.
template <int M, int N, int K>
void ExpectSameBitsAsMatmul(std::mt19937_64& engine) {
  SCOPED_TRACE(testing::Message() << M << "x" << N << " times " << N << "x" << K);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-30, 30), kind(0, 9);
  const auto value = [&] {
    const int k = kind(engine);
    if (k == 0) return 0.0;
    if (k == 1) return -0.0;
    return std::ldexp(mantissa(engine), exponent(engine));
  };
  for (int trial = 0; trial < 200; ++trial) {
    double a[M * N], b[N * K], fixed[M * K], general[M * K];
    for (double& x : a) x = value();
    for (double& x : b) x = value();
    SmallMatmul<M, N, K>(a, b, fixed);
    matmul(a, b, M, N, K, general);
    for (int i = 0; i < M * K; ++i) {
      ASSERT_EQ(std::bit_cast<std::uint64_t>(fixed[i]), std::bit_cast<std::uint64_t>(general[i]))
          << "element " << i;
    }
    if constexpr (M == 1 && K == 1) {
      const double dot = SmallDot<N>(a, b);
      ASSERT_EQ(std::bit_cast<std::uint64_t>(dot), std::bit_cast<std::uint64_t>(general[0]));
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

// -0.0 times a positive number summed from +0.0 is +0.0, not -0.0.
TEST(SmallMatmul, AnEmptyOrNegativeZeroSumIsPositiveZero) {
  const double row[2] = {-0.0, 1.0};
  const double col[2] = {1.0, -0.0};
  EXPECT_FALSE(std::signbit(SmallDot<2>(row, col)));
}

}  // namespace
}  // namespace sysid
