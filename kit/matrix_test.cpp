#include "matrix.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

namespace sysid {
namespace {

constexpr SingularityTest kBothTests[] = {SingularityTest::kExactZero,
                                          SingularityTest::kNegligiblePivot};
constexpr ProductInstructions kInstructionSets[] = {ProductInstructions::kBaseline,
                                                    ProductInstructions::kAvx2};

TEST(Matmul, DotAndOuterProducts) {
  const double row[] = {1, 2, 3};
  const double col[] = {4, 5, 6};
  double dot = -1;
  matmul(row, col, 1, 3, 1, &dot);
  EXPECT_EQ(dot, 32);

  double outer[9];
  matmul(col, row, 3, 1, 3, outer);
  EXPECT_EQ(std::vector<double>(outer, outer + 9),
            (std::vector<double>{4, 8, 12, 5, 10, 15, 6, 12, 18}));
}

TEST(Matmul, ClearsTheTargetBeforeSumming) {
  const double a[] = {1, 2, 3, 4};  // 2x2
  const double b[] = {5, 6};        // 2x1
  double c[] = {99, 99};
  matmul(a, b, 2, 2, 1, c);
  EXPECT_EQ(c[0], 17);
  EXPECT_EQ(c[1], 39);
}

// The product one element at a time: each sum from +0.0, its terms in
// increasing l, as the product is defined.
void ReferenceMatmul(const double* a, const double* b, int m, int n, int k, double* c) {
  for (int i = 0; i < m; ++i) {
    for (int j = 0; j < k; ++j) {
      double sum = 0.0;
      for (int l = 0; l < n; ++l) sum = sum + a[i * n + l] * b[l * k + j];
      c[i * k + j] = sum;
    }
  }
}

// Operands drawn from a mix of ordinary values, signed zeros, subnormals,
// infinities and NaN. The NaN is the one the machine makes itself (0 * inf),
// so that every NaN of a product has the same bits whichever operand the
// compiler puts first.
std::vector<double> SpecialValues(int count, unsigned seed, bool with_non_finite) {
  volatile double zero = 0.0;
  const double machine_nan = zero * std::numeric_limits<double>::infinity();
  std::vector<double> pool = {0.0, -0.0, 1.0, -1.0, 0.5, 3.0,
                              std::numeric_limits<double>::denorm_min(),
                              -std::numeric_limits<double>::denorm_min(),
                              std::numeric_limits<double>::min() / 3, 1e300, -1e300, 1e-300};
  if (with_non_finite) {
    pool.insert(pool.end(), {std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(), machine_nan});
  }
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  std::vector<double> values(count);
  for (double& v : values) {
    // Half of the values ordinary, so that long sums round on every term.
    v = random() % 2 == 0 ? uniform(random) * 1e3 : pool[random() % pool.size()];
  }
  return values;
}

TEST(Matmul, SameBitsAsOneElementAtATime) {
  std::vector<std::tuple<int, int, int>> shapes;
  for (int m = 1; m <= 12; ++m) {
    for (int k = 1; k <= 12; ++k) shapes.emplace_back(m, (m * 7 + k * 3) % 13, k);
  }
  shapes.insert(shapes.end(), {{1, 601, 51}, {51, 601, 51}, {51, 51, 601}, {51, 601, 1},
                               {17, 9, 1}, {1, 9, 17}, {9, 1, 17}, {5, 0, 3}, {2, 8000, 2},
                               {13, 3, 2}, {7, 7, 7}});
  for (const bool with_non_finite : {false, true}) {
    unsigned seed = 1;
    for (const auto& [m, n, k] : shapes) {
      SCOPED_TRACE(testing::Message() << m << "x" << n << " times " << n << "x" << k
                                      << (with_non_finite ? " with inf and NaN" : ""));
      const std::vector<double> a = SpecialValues(m * n, ++seed, with_non_finite);
      const std::vector<double> b = SpecialValues(n * k, ++seed, with_non_finite);
      std::vector<double> expected(m * k, -99.0);
      ReferenceMatmul(a.data(), b.data(), m, n, k, expected.data());
      for (const ProductInstructions set : kInstructionSets) {
        if (!HasProductInstructions(set)) continue;
        SCOPED_TRACE(testing::Message() << "instruction set " << static_cast<int>(set));
        std::vector<double> c(m * k, 99.0);
        MatmulWith(set, a.data(), b.data(), m, n, k, c.data());
        ASSERT_EQ(std::memcmp(c.data(), expected.data(), c.size() * sizeof(double)), 0);
      }
      std::vector<double> c(m * k, 99.0);
      matmul(a.data(), b.data(), m, n, k, c.data());
      ASSERT_EQ(std::memcmp(c.data(), expected.data(), c.size() * sizeof(double)), 0);
    }
  }
}

// A and B read in place from a record with row stride -1 (Toeplitz views),
// the product written into the corner of a larger C: the same bits as
// matmul on the matrices copied out, and C's other elements untouched.
TEST(MatmulStrided, ToeplitzViewsAndCornerOfLargerMatrix) {
  for (const auto& [m, n, k] : {std::tuple{1, 1, 1}, {4, 601, 51}, {3, 601, 48}, {8, 51, 601},
                                {7, 13, 1}, {5, 0, 3}, {2, 9, 6}}) {
    SCOPED_TRACE(testing::Message() << m << "x" << n << " times " << n << "x" << k);
    // A(i, l) = x(l + m - 1 - i); B(l, j) = w(j + n - 1 - l) for the reversed
    // record w(t) = x(last - t).
    const std::vector<double> x = SpecialValues(n + m + k, static_cast<unsigned>(m * n + k), false);
    std::vector<double> w(x.rbegin(), x.rend());
    std::vector<double> a(m * n), b(n * k);
    for (int i = 0; i < m; ++i) {
      for (int l = 0; l < n; ++l) a[i * n + l] = x[l + m - 1 - i];
    }
    for (int l = 0; l < n; ++l) {
      for (int j = 0; j < k; ++j) b[l * k + j] = w[j + n - 1 - l];
    }
    std::vector<double> expected(m * k);
    matmul(a.data(), b.data(), m, n, k, expected.data());

    const int stride = k + 3;  // C is the corner of an (m + 1) x (k + 3) matrix
    std::vector<double> c((m + 1) * stride, 99.0);
    MatmulStrided(x.data() + m - 1, -1, w.data() + n - 1, -1, m, n, k, c.data() + stride + 2,
                  stride);
    for (int i = 0; i <= m; ++i) {
      for (int j = 0; j < stride; ++j) {
        const bool inside = i >= 1 && j >= 2 && j < k + 2;
        const double want = inside ? expected[(i - 1) * k + j - 2] : 99.0;
        ASSERT_EQ(std::memcmp(&c[i * stride + j], &want, sizeof want), 0) << i << ", " << j;
      }
    }
  }
}

TEST(Matmul, SumsStartFromPositiveZero) {
  // Every term is -0.0 and +0.0 + (-0.0) = +0.0: a sum started from its
  // first term would keep the negative zero.
  const double a[] = {-0.0, -0.0, -0.0, -0.0, -0.0, -0.0, -0.0, -0.0, -0.0, -0.0};
  const double b[] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
  for (const auto& [m, n, k] : {std::tuple{1, 1, 1}, {1, 2, 5}, {5, 2, 1}, {2, 1, 5}, {10, 1, 1}}) {
    for (const ProductInstructions set : kInstructionSets) {
      if (!HasProductInstructions(set)) continue;
      std::vector<double> c(m * k, -1.0);
      MatmulWith(set, a, b, m, n, k, c.data());
      for (double x : c) EXPECT_FALSE(std::signbit(x)) << m << "x" << n << "x" << k;
    }
  }
}

TEST(Matinv, OneByOne) {
  for (SingularityTest test : kBothTests) {
    double a = 4.0;
    EXPECT_EQ(matinv(&a, 1, test), 1);
    EXPECT_EQ(a, 0.25);
    double zero = 0.0;
    EXPECT_EQ(matinv(&zero, 1, test), 0);
  }
}

TEST(Matinv, TiesKeepTheFirstPivotMet) {
  for (SingularityTest test : kBothTests) {
    double a[] = {1, -1, 1, 1};
    ASSERT_EQ(matinv(a, 2, test), 1);
    EXPECT_EQ(std::vector<double>(a, a + 4), (std::vector<double>{0.5, 0.5, -0.5, 0.5}));
  }
}

TEST(Matinv, PermutationBecomesItsTransposeWithSignedZeros) {
  // Rows: e2, e3, e1 (every interchange is exercised and undone).
  for (SingularityTest test : kBothTests) {
    double a[] = {0, 1, 0, 0, 0, 1, 1, 0, 0};
    ASSERT_EQ(matinv(a, 3, test), 1);
    const double transpose[] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
    bool some_negative_zero = false;
    for (int i = 0; i < 9; ++i) {
      EXPECT_EQ(a[i], transpose[i]) << "element " << i;
      if (a[i] == 0.0 && std::signbit(a[i])) some_negative_zero = true;
    }
    EXPECT_TRUE(some_negative_zero);
  }
}

TEST(Matinv, SingularityTestsDifferOnTinyPivots) {
  struct Case {
    double small;
    SingularityTest test;
    int expected;
  } cases[] = {
      {1e-20, SingularityTest::kExactZero, 1},
      {1e-20, SingularityTest::kNegligiblePivot, 0},
      {std::ldexp(1.0, -53), SingularityTest::kNegligiblePivot, 0},
      {std::ldexp(1.0, -52), SingularityTest::kNegligiblePivot, 1},
      {0.0, SingularityTest::kExactZero, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pivot " << c.small << " test "
                                    << static_cast<int>(c.test));
    double a[] = {1, 0, 0, c.small};
    EXPECT_EQ(matinv(a, 2, c.test), c.expected);
    if (c.expected == 1) {
      EXPECT_EQ(a[0], 1.0);
      EXPECT_EQ(a[3], 1.0 / c.small);
    }
  }
}

TEST(Matinv, SingularMessageGoesWhereTheCallerSays) {
  std::ostringstream console;
  double a[] = {1, 2, 2, 4};
  EXPECT_EQ(matinv(a, 2, SingularityTest::kNegligiblePivot, {&console}), 0);
  EXPECT_EQ(console.str(), "err**not inv\n");

  double b[] = {1, 2, 2, 4};
  EXPECT_EQ(matinv(b, 2, SingularityTest::kNegligiblePivot), 0);  // the silent form
}

TEST(Matinv, InverseTimesMatrixIsIdentity) {
  constexpr int n = 6;
  std::vector<double> a(n * n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) a[i * n + j] = std::sin(1.0 + i * 7 + j * 3) + (i == j ? 3.0 : 0.0);
  }
  std::vector<double> inverse = a;
  ASSERT_EQ(matinv(inverse.data(), n, SingularityTest::kNegligiblePivot), 1);
  std::vector<double> product(n * n);
  matmul(a.data(), inverse.data(), n, n, n, product.data());
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      EXPECT_NEAR(product[i * n + j], i == j ? 1.0 : 0.0, 1e-14) << i << "," << j;
    }
  }
}

// Full-pivot Gauss-Jordan written out plainly: every pivot, product and
// interchange in the order the inversion is defined.
int ReferenceMatinv(double* a, int n, SingularityTest test) {
  std::vector<int> row_pivot(n), col_pivot(n);
  for (int k = 0; k < n; ++k) {
    double d = 0.0;
    for (int i = k; i < n; ++i) {
      for (int j = k; j < n; ++j) {
        if (std::fabs(a[i * n + j]) > d) {
          d = std::fabs(a[i * n + j]);
          row_pivot[k] = i;
          col_pivot[k] = j;
        }
      }
    }
    if (test == SingularityTest::kExactZero ? d == 0.0 : d + 1.0 == 1.0) return 0;
    for (int j = 0; j < n; ++j) std::swap(a[k * n + j], a[row_pivot[k] * n + j]);
    for (int i = 0; i < n; ++i) std::swap(a[i * n + k], a[i * n + col_pivot[k]]);
    a[k * n + k] = 1.0 / a[k * n + k];
    for (int j = 0; j < n; ++j) {
      if (j != k) a[k * n + j] = a[k * n + j] * a[k * n + k];
    }
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        if (i != k && j != k) a[i * n + j] = a[i * n + j] - a[i * n + k] * a[k * n + j];
      }
    }
    for (int i = 0; i < n; ++i) {
      if (i != k) a[i * n + k] = -a[i * n + k] * a[k * n + k];
    }
  }
  for (int k = n - 1; k >= 0; --k) {
    for (int j = 0; j < n; ++j) std::swap(a[k * n + j], a[col_pivot[k] * n + j]);
    for (int i = 0; i < n; ++i) std::swap(a[i * n + k], a[i * n + row_pivot[k]]);
  }
  return 1;
}

TEST(Matinv, SameBitsAsThePlainElimination) {
  // Sizes on both sides of the pairs of the row updates and of the
  // interchange records kept on the stack; small integers give ties of the
  // pivot search and exact cancellations, signed zeros among them.
  for (const int n : {1, 2, 3, 4, 5, 6, 7, 11, 51, 70}) {
    for (const bool integers : {false, true}) {
      SCOPED_TRACE(testing::Message() << n << "x" << n << (integers ? " of small integers" : ""));
      std::mt19937 random(n);
      std::vector<double> a(n * n);
      for (double& v : a) {
        v = integers ? static_cast<double>(static_cast<int>(random() % 5) - 2)
                     : std::uniform_real_distribution<double>(-1.0, 1.0)(random);
      }
      for (const SingularityTest test : kBothTests) {
        std::vector<double> inverse = a, expected = a;
        ASSERT_EQ(matinv(inverse.data(), n, test), ReferenceMatinv(expected.data(), n, test));
        ASSERT_EQ(std::memcmp(inverse.data(), expected.data(), a.size() * sizeof(double)), 0);
      }
    }
  }
}

TEST(Matinv, EmptyMatrixSucceeds) {
  EXPECT_EQ(matinv(nullptr, 0, SingularityTest::kExactZero), 1);
}

}  // namespace
}  // namespace sysid
