#include "recursive_update.h"

#include <vector>

#include <gtest/gtest.h>

namespace sysid {
namespace {

TEST(UpdateInGainForm, OneStepFromTheIdentity) {
  struct Case {
    const char* name;
    std::vector<double> q;  // P times the regressor or the instrument, P = I
    double s;
    std::vector<double> theta;
    std::vector<double> p;
  } cases[] = {
      // Least squares: q = P phi, s = phi^T P phi = 5; K = phi / 6.
      {"least squares", {1, 2}, 5, {1, 2}, {5.0 / 6, -1.0 / 3, -1.0 / 3, 1.0 / 3}},
      // Instrument z = (1, 0): q = z, s = phi^T z = 1; K = (0.5, 0), and P
      // leaves the step unsymmetric.
      {"instrumental variables", {1, 0}, 1, {3, 0}, {0.5, -1, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double phi[] = {1, 2};
    double theta[] = {0, 0};
    double p[] = {1, 0, 0, 1};
    UpdateInGainForm<2>(c.q.data(), c.s, phi, 6.0, theta, p);
    for (int i = 0; i < 2; ++i) EXPECT_DOUBLE_EQ(theta[i], c.theta[i]) << "theta " << i;
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(p[i], c.p[i]) << "P entry " << i;
  }
}

TEST(UpdateInGainForm, PredictsWithThePreviousEstimate) {
  // A sample that the estimate already fits leaves it where it is.
  const double phi[] = {2, -1};
  const double q[] = {4, 3};
  double theta[] = {0.5, 0.25};
  double p[] = {1, 0, 0, 1};
  UpdateInGainForm<2>(q, 7, phi, 0.75, theta, p);
  EXPECT_EQ(theta[0], 0.5);
  EXPECT_EQ(theta[1], 0.25);
}

}  // namespace
}  // namespace sysid
