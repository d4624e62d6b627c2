#include "seeded_noise.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "signal_generators.h"

namespace sysid {
namespace {

TEST(SeededWhiteNoise, DrawZeroIsTheSuitesOwnNoise) {
  for (int length : {1, 600, 1000}) {
    EXPECT_EQ(SeededWhiteNoise(kSuiteNoiseSeed, length, 0.0, 0.1),
              WhiteNoiseValues(length, 0.0, 0.1));
  }
  EXPECT_EQ(SeededWhiteNoise(0, 902, 0.25, 0.05), WhiteNoiseValues(902, 0.25, 0.05));
}

// The values of a seed are pinned digit for digit: the engine's sequence is
// fixed by the C++ standard (its 10000th word below), and the transform uses
// only exactly rounded operations and log.
TEST(SeededWhiteNoise, ValuesOfASeedArePinned) {
  std::mt19937_64 engine(5489u);
  engine.discard(9999);
  EXPECT_EQ(engine(), 9981545732273789042ull);

  const std::vector<double> z = SeededWhiteNoise(1, 4, 0.0, 1.0);
  ASSERT_EQ(z.size(), 4u);
  char text[4][32];
  for (int i = 0; i < 4; ++i) std::snprintf(text[i], sizeof text[i], "%.17g", z[i]);
  EXPECT_STREQ(text[0], "-0.039399956754155314");
  EXPECT_STREQ(text[1], "-0.38683176162103955");
  EXPECT_STREQ(text[2], "-0.24894784633514516");
  EXPECT_STREQ(text[3], "0.68682363917932521");
}

// A record is the stream's values one at a time (NormalStream on
// std::mt19937_64), to the last bit: records of odd and even length, ending
// inside the engine's first block of words, at its end and past it, on seeds
// from 1 to near 2^64 (the engine takes the seed whole).
TEST(SeededWhiteNoise, RecordIsTheStreamsValuesOneAtATime) {
  for (const std::uint64_t seed : {1ull, 2ull, 12345ull, 0xffffffffull, 0xfffffffffffffffeull}) {
    for (const int length : {1, 2, 3, 240, 241, 2001}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << ", length " << length);
      NormalStream stream(seed);
      std::vector<double> expected(static_cast<std::size_t>(length));
      for (double& value : expected) value = std::sqrt(0.3) * stream.Next() + 0.5;
      EXPECT_EQ(SeededWhiteNoise(seed, length, 0.5, 0.3), expected);
    }
  }
}

TEST(SeededWhiteNoise, SameSeedSameValuesOtherSeedOtherValues) {
  EXPECT_EQ(SeededWhiteNoise(7, 500, 0.0, 0.1), SeededWhiteNoise(7, 500, 0.0, 0.1));
  EXPECT_NE(SeededWhiteNoise(7, 500, 0.0, 0.1), SeededWhiteNoise(8, 500, 0.0, 0.1));
  // A shorter record is the start of a longer one.
  const std::vector<double> longer = SeededWhiteNoise(7, 501, 0.0, 0.1);
  EXPECT_EQ(SeededWhiteNoise(7, 500, 0.0, 0.1), std::vector<double>(longer.begin(), longer.end() - 1));
}

// Mean, variance and the lag-one correlation of 200000 values lie within five
// standard errors of those of white noise: 0, the variance, 0.
TEST(SeededWhiteNoise, MomentsOfWhiteNoise) {
  constexpr int kCount = 200000;
  for (std::uint64_t seed : {1ull, 12345ull}) {
    const std::vector<double> z = SeededWhiteNoise(seed, kCount, 0.5, 4.0);
    double sum = 0, sum_sq = 0, sum_lag = 0, sum_fourth = 0;
    for (int i = 0; i < kCount; ++i) {
      const double d = z[i] - 0.5;
      sum += d;
      sum_sq += d * d;
      sum_fourth += d * d * d * d;
      if (i > 0) sum_lag += d * (z[i - 1] - 0.5);
    }
    const double n = kCount;
    EXPECT_NEAR(sum / n, 0.0, 5 * 2.0 / std::sqrt(n));
    EXPECT_NEAR(sum_sq / n, 4.0, 5 * 4.0 * std::sqrt(2.0 / n));
    EXPECT_NEAR(sum_lag / n, 0.0, 5 * 4.0 / std::sqrt(n));
    EXPECT_NEAR(sum_fourth / n / 16.0, 3.0, 5 * std::sqrt(96.0 / n));  // kurtosis of a normal
  }
}

TEST(NormalStream, UniformsLieInTheHalfOpenUnitInterval) {
  NormalStream stream(3);
  double low = 1, high = 0;
  for (int i = 0; i < 100000; ++i) {
    const double r = stream.NextUniform();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
    low = std::min(low, r);
    high = std::max(high, r);
  }
  EXPECT_LT(low, 1e-4);
  EXPECT_GT(high, 1 - 1e-4);
}

}  // namespace
}  // namespace sysid
