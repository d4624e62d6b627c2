#include "matrix.h"

#include <cmath>
#include <sstream>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

namespace sysid {
namespace {

constexpr SingularityTest kBothTests[] = {SingularityTest::kExactZero,
                                          SingularityTest::kNegligiblePivot};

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

TEST(Matmul, EverySumTakesItsTermsInIncreasingOrder) {
  // The reference order, one element at a time; the product must match it to
  // the last bit for every shape, whatever columns it sums side by side.
  for (const auto& [m, n, k] : {std::tuple{1, 1, 1}, {3, 7, 5}, {2, 601, 51}, {5, 4, 8}, {4, 3, 11}}) {
    SCOPED_TRACE(testing::Message() << m << "x" << n << " times " << n << "x" << k);
    std::vector<double> a(m * n), b(n * k), c(m * k);
    for (int i = 0; i < m * n; ++i) a[i] = std::sin(1.3 * i) * 1e3;
    for (int i = 0; i < n * k; ++i) b[i] = std::cos(0.7 * i) / 7;
    matmul(a.data(), b.data(), m, n, k, c.data());
    for (int i = 0; i < m; ++i) {
      for (int j = 0; j < k; ++j) {
        double sum = 0.0;
        for (int l = 0; l < n; ++l) sum = sum + a[i * n + l] * b[l * k + j];
        ASSERT_EQ(c[i * k + j], sum) << i << "," << j;
      }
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

TEST(Matinv, EmptyMatrixSucceeds) {
  EXPECT_EQ(matinv(nullptr, 0, SingularityTest::kExactZero), 1);
}

}  // namespace
}  // namespace sysid
