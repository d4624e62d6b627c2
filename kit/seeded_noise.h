// File: seeded_noise.h
//
// Gaussian white noise from a seed, for experiments that need many
// independent noise records.
//
// Draw 0 is the suite's own noise: exactly the values of WhiteNoiseValues
// (Box-Muller on the uniform streams from seeds 11 and 13). Any other seed
// drives std::mt19937_64, whose output sequence the C++ standard fixes; each
// 64-bit word becomes a uniform number in [0, 1) from its top 53 bits, and
// pairs of uniforms become two normal numbers by Marsaglia's polar method.
// Only +, -, *, /, sqrt and log are used, so the values are the same with
// every standard library whose log is correctly rounded (glibc's is).

#ifndef SYSID_KIT_SEEDED_NOISE_H_
#define SYSID_KIT_SEEDED_NOISE_H_

#include <cstdint>
#include <random>
#include <vector>

namespace sysid {

// The seed whose noise is the suite's own (GenerateWhiteNoise's values).
inline constexpr std::uint64_t kSuiteNoiseSeed = 0;

// A stream of standard normal numbers from a seeded std::mt19937_64.
class NormalStream {
 public:
  explicit NormalStream(std::uint64_t seed) : engine_(seed) {}

  // A uniform number in [0, 1): the top 53 bits of the next word, times 2^-53.
  double NextUniform();
  // The next standard normal number (mean 0, variance 1).
  double Next();

 private:
  std::mt19937_64 engine_;
  double spare_ = 0.0;
  bool has_spare_ = false;
};

// `length` values of white noise of the given mean and variance from `seed`:
// sqrt(variance) z(i) + mean, with z the stream's normal numbers; seed 0 gives
// WhiteNoiseValues(length, mean, variance) exactly.
[[nodiscard]] std::vector<double> SeededWhiteNoise(std::uint64_t seed, int length, double mean,
                                                   double variance);

}  // namespace sysid

#endif  // SYSID_KIT_SEEDED_NOISE_H_
