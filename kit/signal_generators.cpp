/*
 * Computes the two test signals and writes them as text. GenerateWhiteNoise and GenerateMSequence
 * each have the arguments checked, compute the values, format them in memory and hand the finished
 * text to WriteWholeFile, so a refused argument leaves an existing file as it was. Refusals and
 * write failures are reported through the MessageSink.
 */
#include "signal_generators.h"

#include <cmath>
#include <cstdint>

#include "text.h"
#include "text_file.h"

namespace sysid {

namespace {

constexpr double kUniformModulus = 4294967.0;

std::string OpenFailureText(const std::filesystem::path& file) {
  return "cannot open the file :" + file.filename().string() + "\n";
}

}  // namespace

void GenerateUniform(double seed, int count, double* x, double* r) {
  x[0] = seed;
  for (int i = 1; i <= count + 1; ++i) {
    const double t = 179.0 * x[i - 1];
    // For x below the modulus the quotient is under 179 and the product far below 2^53, so the
    // remainder is exact. Example: 179 * 352451 = 63088729, q = 14, and the next x is 2959191.
    const std::uint32_t q = static_cast<std::uint32_t>(t / kUniformModulus);
    x[i] = t - q * kUniformModulus;
    r[i - 1] = x[i - 1] / kUniformModulus;
  }
}

std::vector<double> WhiteNoiseValues(int length, double mean, double variance) {
  if (length <= 0) return {};
  // A count of length - 1 makes GenerateUniform fill length + 1 values of x and length values of
  // r.
  std::vector<double> x1(length + 1), r1(length), x2(length + 1), r2(length);
  GenerateUniform(11.0, length - 1, x1.data(), r1.data());
  GenerateUniform(13.0, length - 1, x2.data(), r2.data());
  std::vector<double> z(length);
  for (int i = 0; i < length; ++i) {
    // The seeds are nonzero and 179 shares no factor with 4294967, so x never becomes 0 and the
    // logarithm stays finite.
    z[i] = std::sqrt(variance) * (std::sqrt(-2.0 * std::log(r1[i])) * std::sin(6.2831852 * r2[i])) +
           mean;
  }
  return z;
}

std::string FormatWhiteNoise(const std::vector<double>& values) {
  std::string text;
  text.reserve(values.size() * 20);
  for (std::size_t i = 0; i < values.size(); ++i) {
    text += values[i] > 0 ? StrFormat(" %3.12f   ", values[i]) : StrFormat("%3.12f   ", values[i]);
    if ((i + 1) % 10 == 0) text += '\n';
  }
  return text;
}

bool GenerateWhiteNoise(const std::filesystem::path& file, int length, double mean,
                        double variance, MessageSink& sink) {
  FieldRefusal refusal = CheckField(SignalField::kLength, length, 1, kMaxWhiteNoiseLength);
  // Runs only when the length was accepted, so the first refusal is the one shown.
  if (!refusal) refusal = CheckNoiseParameters(mean, variance);
  if (refusal) {
    sink.Show(refusal.message + "; " + file.filename().string() + " was not written");
    return false;
  }
  if (!WriteWholeFile(file, FormatWhiteNoise(WhiteNoiseValues(length, mean, variance)))) {
    sink.Show(OpenFailureText(file));
    return false;
  }
  return true;
}

int MSequenceLength(int register_length) {
  if (register_length < kMinRegisterLength || register_length > kMaxRegisterLength) return 0;
  return static_cast<int>(std::pow(2.0, register_length)) - 1;
}

std::vector<int> MSequenceValues(int register_length) {
  if (register_length < kMinRegisterLength || register_length > kMaxRegisterLength) return {};
  // Feedback taps besides s(i-n), per register length.
  static const std::vector<int> kTaps[kMaxRegisterLength + 1] = {
      {}, {}, {1}, {2}, {3}, {3}, {5}, {4}, {7, 6, 1}, {5}, {7}, {9}, {8, 5, 1}, {8, 6, 1},
  };
  const int n = register_length;
  const int length = MSequenceLength(n);
  // The first n ones are the starting register; the loop overwrites the rest. For n = 3 with tap
  // 2, s(3) = s(0) ^ s(1) = 0, and the period is 1 1 1 0 0 1 0.
  std::vector<int> s(length, 1);
  for (int i = n; i < length; ++i) {
    int bit = s[i - n];
    for (int tap : kTaps[n]) bit ^= s[i - tap];
    s[i] = bit;
  }
  std::vector<int> values(length);
  for (int i = 0; i < length; ++i) values[i] = 2 * s[i] - 1;
  return values;
}

std::string FormatMSequence(const std::vector<int>& values) {
  std::string text;
  text.reserve(values.size() * 4 + values.size() / 20);
  for (std::size_t i = 0; i < values.size(); ++i) {
    text += StrFormat("%3d ", values[i]);
    if ((i + 1) % 20 == 0) text += '\n';
  }
  return text;
}

int GenerateMSequence(const std::filesystem::path& file, int register_length, MessageSink& sink,
                      std::string_view open_failure_text) {
  const std::vector<int> values = MSequenceValues(register_length);
  // An accepted register length gives at least one value, so empty means refused, and CheckField
  // is called for its message.
  if (values.empty()) {
    sink.Show(CheckField(SignalField::kRegisterLength, register_length, kMinRegisterLength,
                         kMaxRegisterLength)
                  .message +
              "; " + file.filename().string() + " was not written");
    return 0;
  }
  if (!WriteWholeFile(file, FormatMSequence(values))) {
    sink.Show(open_failure_text.empty() ? OpenFailureText(file) : std::string(open_failure_text));
  }
  return static_cast<int>(values.size());
}

}  // namespace sysid
