#include "seeded_noise.h"

#include <cmath>

#include "signal_generators.h"

namespace sysid {

namespace {

// A uniform number in [0, 1) from a word of the engine: its top 53 bits, times 2^-53.
double UniformOf(std::uint64_t word) { return static_cast<double>(word >> 11) * 0x1.0p-53; }

}  // namespace

double NormalStream::NextUniform() { return UniformOf(engine_()); }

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

namespace {

// std::mt19937_64's words, a whole state at a time: the same engine (the
// standard fixes its seeding, recurrence and tempering), with each block of
// kState words formed in loops without branches that the compiler can lay
// across the vector unit. Taking the words from std::mt19937_64 one call at a
// time makes the tracking experiment about a tenth slower.
class MersenneBlocks {
 public:
  static constexpr int kState = static_cast<int>(std::mt19937_64::state_size);

  explicit MersenneBlocks(std::uint64_t seed) {
    state_[0] = seed;
    for (int i = 1; i < kState; ++i) {
      state_[i] = 6364136223846793005ULL * (state_[i - 1] ^ (state_[i - 1] >> 62)) +
                  static_cast<std::uint64_t>(i);
    }
  }

  // The next kState words of the engine into `words`.
  void Next(std::uint64_t* words) {
    constexpr int kShift = 156;
    for (int i = 0; i < kState - kShift; ++i) state_[i] = Twist(state_[i], state_[i + 1], state_[i + kShift]);
    for (int i = kState - kShift; i < kState - 1; ++i) {
      state_[i] = Twist(state_[i], state_[i + 1], state_[i + kShift - kState]);
    }
    state_[kState - 1] = Twist(state_[kState - 1], state_[0], state_[kShift - 1]);
    for (int i = 0; i < kState; ++i) {
      std::uint64_t z = state_[i];
      z ^= (z >> 29) & 0x5555555555555555ULL;
      z ^= (z << 17) & 0x71d67fffeda60000ULL;
      z ^= (z << 37) & 0xfff7eee000000000ULL;
      z ^= z >> 43;
      words[i] = z;
    }
  }

 private:
  static std::uint64_t Twist(std::uint64_t word, std::uint64_t next, std::uint64_t shifted) {
    const std::uint64_t y = (word & 0xffffffff80000000ULL) | (next & 0x7fffffffULL);
    return shifted ^ (y >> 1) ^ ((0 - (y & 1)) & 0xb5026f5aa96619e9ULL);
  }

  std::uint64_t state_[kState];
};

}  // namespace

std::vector<double> SeededWhiteNoise(std::uint64_t seed, int length, double mean,
                                     double variance) {
  if (seed == kSuiteNoiseSeed) return WhiteNoiseValues(length, mean, variance);
  if (length <= 0) return {};
  // The stream's normal numbers, as NormalStream::Next gives them, in two
  // passes: the points of the polar method that lie in the unit disc (their
  // coordinates in z, their squared radius in `radius`), then each pair of
  // normal numbers from its point. The words go to the points in order, two
  // a point, so the accepted points and their order are the stream's.
  const int pairs = (length + 1) / 2;
  std::vector<double> z(static_cast<std::size_t>(2 * pairs));
  std::vector<double> radius(static_cast<std::size_t>(pairs));
  MersenneBlocks engine(seed);
  std::uint64_t words[MersenneBlocks::kState];
  for (int accepted = 0; accepted < pairs;) {
    engine.Next(words);
    for (int i = 0; i < MersenneBlocks::kState && accepted < pairs; i += 2) {
      const double v1 = 2.0 * UniformOf(words[i]) - 1.0;
      const double v2 = 2.0 * UniformOf(words[i + 1]) - 1.0;
      const double s = v1 * v1 + v2 * v2;
      z[2 * accepted] = v1;
      z[2 * accepted + 1] = v2;
      radius[accepted] = s;
      accepted += static_cast<int>(s < 1.0 && s != 0.0);
    }
  }
  const double scale = std::sqrt(variance);
  for (int k = 0; k < pairs; ++k) {
    const double s = radius[k];
    const double factor = std::sqrt(-2.0 * std::log(s) / s);
    z[2 * k] = scale * (z[2 * k] * factor) + mean;
    z[2 * k + 1] = scale * (z[2 * k + 1] * factor) + mean;
  }
  z.resize(static_cast<std::size_t>(length));
  return z;
}

}  // namespace sysid
