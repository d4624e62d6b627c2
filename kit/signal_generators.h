// File: signal_generators.h
//
// The test-signal generators.
//
// Every plant of the suite is driven by an M-sequence (a maximal-length
// shift-register sequence of amplitude +-1) and disturbed by Gaussian white
// noise. Both generators are deterministic, with fixed seeds and taps: the
// same arguments write byte-identical files.
//
//   GenerateWhiteNoise  N values, Box-Muller (sine branch) on two uniform
//                       streams from seeds 11 and 13; ten values a line,
//                       " %3.12f   " for a value > 0, "%3.12f   " otherwise.
//   GenerateMSequence   one period, L = 2^n - 1 values, register all ones at
//                       the start; twenty values a line, "%3d " each.

#ifndef SYSID_KIT_SIGNAL_GENERATORS_H_
#define SYSID_KIT_SIGNAL_GENERATORS_H_

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "message_sink.h"
#include "signal_fields.h"

namespace sysid {

// The generators' file names in the working directory of the dialog programs.
inline constexpr const char* kWhiteNoiseFileName = "WhiteNoise2.txt";
inline constexpr const char* kMSequenceFileName = "MSerials.txt";

// Uniform stream: x(0) = seed, x(i+1) = (179 x(i)) mod 4294967, and
// r(i) = x(i) / 4294967. Fills x(0) .. x(count+1) and r(0) .. r(count);
// x has room for count + 2 values, r for count + 1.
void GenerateUniform(double seed, int count, double* x, double* r);

// The N white-noise values of the given mean and variance.
[[nodiscard]] std::vector<double> WhiteNoiseValues(int length, double mean, double variance);
// The white-noise file text of `values`.
[[nodiscard]] std::string FormatWhiteNoise(const std::vector<double>& values);

// The most white-noise values the generator writes: no program of the suite
// reads a thousandth of them, and they make some 20 MB of text.
inline constexpr int kMaxWhiteNoiseLength = 1000000;

// Writes `length` white-noise values to `file` (the dialog programs pass
// "WhiteNoise2.txt" in their working directory). When the file cannot be
// created it shows "cannot open the file :<name>\n" and writes nothing. A
// length outside 1 .. kMaxWhiteNoiseLength, or a mean or variance outside the
// ranges of CheckNoiseParameters, is refused with a message that names it;
// the file is then not touched. Returns true when the file was written.
bool GenerateWhiteNoise(const std::filesystem::path& file, int length, double mean,
                        double variance, MessageSink& sink);

// The lowest and highest register length with a feedback rule.
inline constexpr int kMinRegisterLength = 1;
inline constexpr int kMaxRegisterLength = 13;

// L = 2^n - 1, with 2^n computed in floating point and truncated, for n in
// 1 .. 13; 0 for a register length without a feedback rule, which has no
// M-sequence.
[[nodiscard]] int MSequenceLength(int register_length);

// The L = 2^n - 1 values (+1 or -1) of one period, for n in 1 .. 13.
[[nodiscard]] std::vector<int> MSequenceValues(int register_length);
// The M-sequence file text of `values`.
[[nodiscard]] std::string FormatMSequence(const std::vector<int>& values);

// Writes one period of the M-sequence of register length n to `file` and
// returns L = 2^n - 1. When the file cannot be created it shows
// `open_failure_text` ("" stands for "cannot open the file :<name>\n"; Korvane
// passes "ERROR"), writes nothing and still returns L. A register length
// outside 1 .. 13 has no feedback rule: it is refused with a message, nothing
// is written and the result is 0.
int GenerateMSequence(const std::filesystem::path& file, int register_length, MessageSink& sink,
                      std::string_view open_failure_text = "");

}  // namespace sysid

#endif  // SYSID_KIT_SIGNAL_GENERATORS_H_
