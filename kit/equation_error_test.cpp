#include "equation_error.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace sysid {
namespace {

TEST(SimulateEquationError, TermsBeforeTimeZeroAddNothing) {
  // y(k) = 0.5 y(k-1) + 2 u(k-1) + e(k) - 0.25 e(k-1) + 0.125 e(k-2)
  const EquationErrorPlant plant{{-0.5}, {2.0}, {-0.25, 0.125}};
  const std::vector<double> u = {1.0, -1.0, 1.0, 1.0};
  const std::vector<double> e = {0.5, 1.0, -2.0, 4.0};
  const std::vector<double> y = SimulateEquationError(plant, u, e);
  ASSERT_EQ(y.size(), 4u);
  EXPECT_EQ(y[0], 0.5);
  EXPECT_EQ(y[1], 0.25 + 2.0 + 1.0 - 0.125);
  EXPECT_EQ(y[2], 0.5 * y[1] - 2.0 - 2.0 - 0.25 + 0.0625);
  EXPECT_EQ(y[3], 0.5 * y[2] + 2.0 + 4.0 + 0.5 + 0.125);
}

TEST(SimulateEquationError, ANegativeZeroNoiseAloneStaysNegativeZero) {
  // With no term before it, e(0) is the value itself: 0.0 + -0.0 would be +0.0.
  const std::vector<double> y = SimulateEquationError({{-1.0}, {1.0}, {}}, {0.0}, {-0.0});
  EXPECT_TRUE(std::signbit(y[0]));
}

}  // namespace
}  // namespace sysid
