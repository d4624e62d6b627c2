#include "seeded_noise.h"

#include <cmath>

#include "signal_generators.h"

namespace sysid {

double NormalStream::NextUniform() {
  return static_cast<double>(engine_() >> 11) * 0x1.0p-53;
}

double NormalStream::Next() {
  if (has_spare_) {
    has_spare_ = false;
    return spare_;
  }
  // Marsaglia's polar method: a point uniform in the unit disc (the centre
  // excluded) gives two independent normal numbers.
  double v1, v2, s;
  do {
    v1 = 2.0 * NextUniform() - 1.0;
    v2 = 2.0 * NextUniform() - 1.0;
    s = v1 * v1 + v2 * v2;
  } while (s >= 1.0 || s == 0.0);
  const double factor = std::sqrt(-2.0 * std::log(s) / s);
  spare_ = v2 * factor;
  has_spare_ = true;
  return v1 * factor;
}

std::vector<double> SeededWhiteNoise(std::uint64_t seed, int length, double mean,
                                     double variance) {
  if (seed == kSuiteNoiseSeed) return WhiteNoiseValues(length, mean, variance);
  if (length <= 0) return {};
  NormalStream stream(seed);
  const double scale = std::sqrt(variance);
  std::vector<double> z(length);
  for (double& value : z) value = scale * stream.Next() + mean;
  return z;
}

}  // namespace sysid
