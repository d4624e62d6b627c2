/*
 * Pins down both generators at three levels: the raw number streams, the formatted text, and the
 * files with the messages that go with them. The file tests write into a TempDir and pass a
 * RecordingSink, so a case can check the return value, the file's bytes and the exact messages
 * together. Expected values are literal because the generators are deterministic, and a change of
 * seed, tap or format shows up here.
 */
#include "signal_generators.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/temp_dir.h"

namespace sysid {
namespace {

using ::sysid::testing::ReadFile;
using ::sysid::testing::SplitLines;
using ::sysid::testing::TempDir;

// Keeps a copy of each message in the order shown; the copy is needed because a string_view does
// not own its text.
class RecordingSink : public MessageSink {
 public:
  void Show(std::string_view text) override { messages.emplace_back(text); }
  std::vector<std::string> messages;
};

TEST(GenerateUniform, StreamsOfBothSeeds) {
  // With a count of 3 the function writes x(0) to x(4) and r(0) to r(3), which fills both arrays
  // exactly.
  double x[5], r[4];
  GenerateUniform(11, 3, x, r);
  EXPECT_EQ(std::vector<double>(x, x + 4), (std::vector<double>{11, 1969, 352451, 2959191}));
  EXPECT_EQ(r[0], 11 / 4294967.0);  // the first uniform number is the seed itself, scaled
  GenerateUniform(13, 3, x, r);
  // The first wrap comes at the third step: 179 * 416533 = 74559407, less 17 * 4294967, leaves
  // 1544968.
  EXPECT_EQ(std::vector<double>(x, x + 4), (std::vector<double>{13, 2327, 416533, 1544968}));
}

TEST(GenerateWhiteNoise, FirstValuesAndTheirSpacing) {
  TempDir dir;
  RecordingSink sink;
  ASSERT_TRUE(GenerateWhiteNoise(dir / kWhiteNoiseFileName, 600, 0.0, 0.1, sink));
  const std::string text = ReadFile(dir / kWhiteNoiseFileName);
  // The first value follows from the seeds: r1 = 11 / 4294967 gives a radius of about 5.0745, r2 =
  // 13 / 4294967 a sine of about 0.000019018, and their product times sqrt(0.1) is 0.0000305.
  // Between positive values stand four blanks, three trailing and one leading.
  EXPECT_THAT(text, ::testing::StartsWith(" 0.000030517784    0.004221123249    0.404727065963 "
                                          "   0.210627308529   "));
  // 600 values at ten a line make 60 full lines, so the text ends with a line break.
  EXPECT_EQ(SplitLines(text).size(), 60u);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_TRUE(sink.messages.empty());
}

TEST(GenerateWhiteNoise, LineBreaksAfterEveryTenthValue) {
  const std::string ten = FormatWhiteNoise(WhiteNoiseValues(10, 0, 0.1));
  EXPECT_EQ(std::count(ten.begin(), ten.end(), '\n'), 1);
  EXPECT_EQ(ten.back(), '\n');
  const std::string eleven = FormatWhiteNoise(WhiteNoiseValues(11, 0, 0.1));
  const auto lines = SplitLines(eleven);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(eleven.back(), '\n');
  // A minus sign takes the place of the leading blank, so nonzero values below 10 in magnitude all
  // take 18 characters, whatever their sign.
  EXPECT_EQ(lines[1].size(), ten.find('\n') / 10);  // one value of the same width
}

TEST(GenerateWhiteNoise, OnlyPositiveValuesGetTheLeadingBlank) {
  // Zero is not greater than 0, so it goes without the leading blank and is one character shorter
  // than 0.5.
  EXPECT_EQ(FormatWhiteNoise({0.5, 0.0, -0.5}),
            " 0.500000000000   0.000000000000   -0.500000000000   ");
}

TEST(GenerateWhiteNoise, UnwritableFileIsReported) {
  TempDir dir;
  RecordingSink sink;
  EXPECT_FALSE(GenerateWhiteNoise(dir / "no-such-dir" / kWhiteNoiseFileName, 10, 0, 0.1, sink));
  EXPECT_THAT(sink.messages, ::testing::ElementsAre("cannot open the file :WhiteNoise2.txt\n"));
}

TEST(GenerateMSequence, RegisterLengthTenFileLayout) {
  TempDir dir;
  RecordingSink sink;
  EXPECT_EQ(GenerateMSequence(dir / kMSequenceFileName, 10, sink), 1023);
  const std::string text = ReadFile(dir / kMSequenceFileName);
  const auto lines = SplitLines(text);
  ASSERT_EQ(lines.size(), 52u);
  // The eleventh value is the first one computed: s(10) = s(0) ^ s(3) = 0, written as -1. Eleven
  // values of four characters make 44, and the rest of the line is taken from the output itself,
  // so it is not checked here.
  EXPECT_EQ(lines[0], "  1   1   1   1   1   1   1   1   1   1  -1 " + lines[0].substr(44));
  EXPECT_EQ(lines[0].size(), 80u);
  // 1023 = 51 * 20 + 3, so the 52nd line holds three values of four characters.
  EXPECT_EQ(lines[51].size(), 12u);  // 3 values, no line break
  EXPECT_NE(text.back(), '\n');
}

TEST(GenerateMSequence, EveryRegisterLengthGivesOneMaximalPeriod) {
  for (int n = 1; n <= 13; ++n) {
    SCOPED_TRACE(n);
    const std::vector<int> u = MSequenceValues(n);
    const int length = (1 << n) - 1;
    ASSERT_EQ(static_cast<int>(u.size()), length);
    // One period holds one more +1 than -1: for n = 3, four against three.
    EXPECT_EQ(std::count(u.begin(), u.end(), 1), 1 << (n - 1));
    EXPECT_EQ(std::count(u.begin(), u.end(), -1), (1 << (n - 1)) - 1);
    // Maximal length: every nonzero register state occurs once in the cycle.
    std::set<int> states;
    for (int i = 0; i < length; ++i) {
      int state = 0;
      // Reads n successive values as a binary number, wrapping at the end because the sequence is
      // a cycle. For n = 3 the windows give 7, 6, 4, 1, 2, 5, 3. As many distinct states as
      // windows means that none repeats.
      for (int b = 0; b < n; ++b) state = state * 2 + (u[(i + b) % length] > 0 ? 1 : 0);
      states.insert(state);
    }
    EXPECT_EQ(static_cast<int>(states.size()), length);
  }
  // The start register alone fills a period of length 1, so the feedback loop does not run.
  EXPECT_EQ(MSequenceValues(1), std::vector<int>{1});
}

TEST(GenerateMSequence, RegisterLengthOutsideTheTablesIsRefused) {
  for (int n : {0, -3, 14, 31}) {
    SCOPED_TRACE(n);
    TempDir dir;
    RecordingSink sink;
    EXPECT_EQ(GenerateMSequence(dir / kMSequenceFileName, n, sink), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / kMSequenceFileName));
    // Exactly one message: the refusal returns before the write, so no open failure can follow it.
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0], "the register length n must be 1 to 13, not " + std::to_string(n) +
                                    "; MSerials.txt was not written");
    EXPECT_EQ(MSequenceLength(n), 0);
  }
  EXPECT_EQ(MSequenceLength(1), 1);
  EXPECT_EQ(MSequenceLength(13), 8191);
}

TEST(GenerateWhiteNoise, ArgumentsOutsideTheirRangesAreRefusedAndTheFileKept) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    int length;
    double mean, variance;
    const char* message;
  } cases[] = {
      {0, 0.0, 0.1, "the white-noise length N must be 1 to 1000000, not 0"},
      {-5, 0.0, 0.1, "the white-noise length N must be 1 to 1000000, not -5"},
      {999999999, 0.0, 0.1, "the white-noise length N must be 1 to 1000000, not 999999999"},
      {600, 0.0, -0.1, "the white-noise variance must be 0 to 1000000, not -0.1"},
      {600, 0.0, kNaN, "the white-noise variance must be 0 to 1000000, not nan"},
      {600, 2e6, 0.1, "the white-noise mean must be -1000000 to 1000000, not 2000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TempDir dir;
    ::sysid::testing::WriteFile(dir / kWhiteNoiseFileName, "earlier");
    RecordingSink sink;
    EXPECT_FALSE(GenerateWhiteNoise(dir / kWhiteNoiseFileName, c.length, c.mean, c.variance, sink));
    EXPECT_THAT(sink.messages,
                ::testing::ElementsAre(std::string(c.message) + "; WhiteNoise2.txt was not written"));
    // The earlier content survives because the arguments are checked before the file is opened for
    // writing.
    EXPECT_EQ(ReadFile(dir / kWhiteNoiseFileName), "earlier");
  }
  // The ends of the ranges are accepted.
  TempDir dir;
  RecordingSink sink;
  // With variance 0 the noise term vanishes and the single value is the mean itself.
  EXPECT_TRUE(GenerateWhiteNoise(dir / "w.txt", 1, -kMaxNoiseMean, 0.0, sink));
  EXPECT_TRUE(GenerateWhiteNoise(dir / "w.txt", 1, kMaxNoiseMean, kMaxNoiseVariance, sink));
  EXPECT_THAT(sink.messages, ::testing::IsEmpty());
}

TEST(GenerateMSequence, OpenFailureTextIsTheCallers) {
  TempDir dir;
  RecordingSink sink;
  const auto unwritable = dir / "missing" / kMSequenceFileName;
  // The result is 2^4 - 1 = 15 although nothing was written, so only the message tells the caller
  // of the failure.
  EXPECT_EQ(GenerateMSequence(unwritable, 4, sink), 15);
  EXPECT_EQ(GenerateMSequence(unwritable, 4, sink, "ERROR"), 15);
  EXPECT_THAT(sink.messages,
              ::testing::ElementsAre("cannot open the file :MSerials.txt\n", "ERROR"));
}

TEST(Generators, RepeatedCallsWriteIdenticalFiles) {
  TempDir a, b;
  RecordingSink sink;
  // 777 is not a multiple of ten, so the comparison also covers an unfinished last line.
  GenerateWhiteNoise(a / "w.txt", 777, 0.3, 2.0, sink);
  GenerateWhiteNoise(b / "w.txt", 777, 0.3, 2.0, sink);
  GenerateMSequence(a / "m.txt", 13, sink);
  GenerateMSequence(b / "m.txt", 13, sink);
  EXPECT_EQ(ReadFile(a / "w.txt"), ReadFile(b / "w.txt"));
  EXPECT_EQ(ReadFile(a / "m.txt"), ReadFile(b / "m.txt"));
}

// Mlen = 2^n - 1, and INT_MAX for a register whose length does not fit in int.
TEST(MSequenceLength, TwoToTheNMinusOneWhereASequenceExists) {
  EXPECT_EQ(MSequenceLength(1), 1);
  EXPECT_EQ(MSequenceLength(10), 1023);
  // 13 is the longest register with taps; 14 already gives 0.
  EXPECT_EQ(MSequenceLength(13), 8191);
  // No feedback rule, no sequence: the length is 0, never a false one.
  for (int n : {0, -1, 14, 30, 31, 40, INT_MIN, INT_MAX}) EXPECT_EQ(MSequenceLength(n), 0) << n;
}

}  // namespace
}  // namespace sysid
