// File: test_signals.h
//
// The test-signal generators and the data-file writer.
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
//   WriteDataFile       a row-major matrix, one row a line, in the number
//                       format of the calling dialog program.

#ifndef SYSID_KIT_TEST_SIGNALS_H_
#define SYSID_KIT_TEST_SIGNALS_H_

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sysid {

// Where a generator reports a failure. The dialog programs show the text in a
// message box owned by the dialog; without a dialog it goes to standard error.
class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void Show(std::string_view utf8_text) = 0;
};

// Writes each message, in the encoding setting, to standard error, followed by
// a line end when the message has none of its own.
class StderrMessageSink : public MessageSink {
 public:
  void Show(std::string_view utf8_text) override;
};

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

// Writes `length` white-noise values to `file` (the dialog programs pass
// "WhiteNoise2.txt" in their working directory). When the file cannot be
// created it shows "cannot open the file :<name>\n" and writes nothing.
// Returns true when the file was written.
bool GenerateWhiteNoise(const std::filesystem::path& file, int length, double mean,
                        double variance, MessageSink& sink);

// The lowest and highest register length with a feedback rule.
inline constexpr int kMinRegisterLength = 1;
inline constexpr int kMaxRegisterLength = 13;

// L = 2^n - 1, with 2^n computed in floating point and truncated, as the
// dialogs show it for any typed n; the largest int where 2^n - 1 exceeds it.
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

// The number formats of the two dialog programs' data files.
enum class DataFileFormat {
  kSignAligned,  // Lumisk: " %6.12f  " for a value >= 0, "%6.12f  " when negative
  kFixedWidth,   // Korvane: "%12.6f  " for every value
};

// The text of a data file: `rows` lines of `cols` values of the row-major
// matrix, each line ending in "\n".
[[nodiscard]] std::string FormatDataFile(const double* matrix, int rows, int cols,
                                         DataFileFormat format);

// Writes the data file "<base_name>.txt" in `dir`. A file that cannot be
// created is skipped: nothing is written and nothing is said. Returns true
// when the file was written.
bool WriteDataFile(const std::filesystem::path& dir, std::string_view base_name,
                   const double* matrix, int rows, int cols, DataFileFormat format);

}  // namespace sysid

#endif  // SYSID_KIT_TEST_SIGNALS_H_
