/*
 * Checks the refusals that guard the signal fields: a value goes through CheckField or
 * CheckNoiseParameters, and the returned FieldRefusal is tested as a bool, by its field or by its
 * exact message. Cases sit on the ends of the ranges and just beyond them, for the double and the
 * int overload alike.
 */
#include "signal_fields.h"

#include <cmath>
#include <limits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace sysid {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(CheckField, RefusesOutsideTheRangeNamingFieldRangeAndValue) {
  struct Case {
    SignalField field;
    double value;
    double low, high;
    const char* message;  // nullptr: accepted
  } cases[] = {
      {SignalField::kVariance, 0.0, 0.0, 1e6, nullptr},
      {SignalField::kVariance, 1e6, 0.0, 1e6, nullptr},
      {SignalField::kVariance, -1e-300, 0.0, 1e6,
       "the white-noise variance must be 0 to 1000000, not -1e-300"},
      {SignalField::kVariance, kNaN, 0.0, 1e6, "the white-noise variance must be 0 to 1000000, not nan"},
      {SignalField::kMean, -kInf, -1e6, 1e6, "the white-noise mean must be -1000000 to 1000000, not -inf"},
      {SignalField::kMean, 0.25, -1e6, 1e6, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const FieldRefusal refusal = CheckField(c.field, c.value, c.low, c.high);
    if (c.message == nullptr) {
      EXPECT_FALSE(refusal);
    } else {
      EXPECT_EQ(refusal.field, c.field);
      EXPECT_EQ(refusal.message, c.message);
    }
  }
  EXPECT_FALSE(CheckField(SignalField::kLength, 11, 11, 8191));
  // INT_MIN is written as a difference because the literal 2147483648 does not fit in int.
  EXPECT_EQ(CheckField(SignalField::kLength, -2147483647 - 1, 11, 8191).message,
            "the white-noise length N must be 11 to 8191, not -2147483648");
  EXPECT_EQ(CheckField(SignalField::kRegisterLength, 14, 1, 13).message,
            "the register length n must be 1 to 13, not 14");
  EXPECT_EQ(CheckField(SignalField::kStart, 424, 0, 423).field, SignalField::kStart);
}

TEST(CheckNoiseParameters, MeanFirstThenVariance) {
  EXPECT_FALSE(CheckNoiseParameters(0.0, 0.1));
  EXPECT_FALSE(CheckNoiseParameters(-kMaxNoiseMean, kMaxNoiseVariance));
  // Both arguments are bad here and the mean is the one reported, which fixes the order of the
  // checks.
  EXPECT_EQ(CheckNoiseParameters(kNaN, -1.0).field, SignalField::kMean);
  EXPECT_EQ(CheckNoiseParameters(0.0, -0.1).field, SignalField::kVariance);
  // The product lies about 1e-9 above 1e6, so the upper end is compared without a tolerance.
  EXPECT_EQ(CheckNoiseParameters(0.0, 1e6 * (1 + 1e-15)).field, SignalField::kVariance);
}

}  // namespace
}  // namespace sysid
