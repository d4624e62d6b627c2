#include "testsignal.h"

#include <algorithm>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "signal_file.h"
#include "tessary.h"
#include "seeded_noise.h"
#include "signal_generators.h"
#include "testing/printed_numbers.h"
#include "testing/temp_dir.h"

namespace sysid::testsignal {
namespace {

using ::sysid::testing::ReadFile;
using ::sysid::testing::RefusedRange;
using ::sysid::testing::ScopedEnv;
using ::sysid::testing::SplitLines;
using ::sysid::testing::TempDir;
using ::sysid::testing::WholeNumbersIn;

struct Result {
  int status;
  std::string out, err;
};

Result RunTool(const TempDir& dir, std::vector<std::string> args) {
  std::ostringstream out, err;
  const int status = RunTestSignal(args, dir.path(), out, err);
  return {status, out.str(), err.str()};
}

TEST(TestSignal, WritesTheGeneratorsFilesUnderAnyName) {
  TempDir dir;
  ScopedEnv gbk("SYSID_ENCODING", nullptr);
  EXPECT_EQ(RunTool(dir, {"noise", "whitenoise.txt"}).status, 0);
  EXPECT_EQ(ReadFile(dir / "whitenoise.txt"), FormatWhiteNoise(WhiteNoiseValues(1000, 0, 0.1)));
  EXPECT_EQ(RunTool(dir, {"noise", "g.txt", "--length", "902", "--mean", "1", "--variance", "2"}).status,
            0);
  EXPECT_EQ(ReadFile(dir / "g.txt"), FormatWhiteNoise(WhiteNoiseValues(902, 1, 2)));
  EXPECT_EQ(RunTool(dir, {"mseq", "M序列.txt", "--register", "8"}).status, 0);
  EXPECT_EQ(ReadFile(dir / "M\xD0\xF2\xC1\xD0.txt"), FormatMSequence(MSequenceValues(8)));
}

TEST(TestSignal, SeededNoiseIsTheKitsDrawOfThatSeed) {
  TempDir dir;
  ASSERT_EQ(RunTool(dir, {"noise", "s0.txt", "--seed", "0"}).status, 0);
  EXPECT_EQ(ReadFile(dir / "s0.txt"), FormatWhiteNoise(WhiteNoiseValues(1000, 0, 0.1)));
  ASSERT_EQ(RunTool(dir, {"noise", "s42.txt", "--seed", "42", "--length", "50", "--variance", "2"})
                .status,
            0);
  EXPECT_EQ(ReadFile(dir / "s42.txt"), FormatWhiteNoise(SeededWhiteNoise(42, 50, 0, 2)));
  EXPECT_EQ(RunTool(dir, {"noise", "no-such-dir/x.txt", "--seed", "42"}).err,
            "testsignal: cannot open the file :x.txt\n");
}

TEST(TestSignal, RandomTableIsTwentyNumbersInUnitRangeOnEachOf101Lines) {
  TempDir dir;
  ASSERT_EQ(RunTool(dir, {"random", "rand.txt"}).status, 0);
  const std::string text = ReadFile(dir / "rand.txt");
  const std::vector<std::string> lines = SplitLines(text);
  ASSERT_EQ(lines.size(), 101u);
  const SignalFileContents table = ReadSignalFile(dir / "rand.txt", 2021);
  ASSERT_EQ(table.values.size(), 2020u);
  for (double value : table.values) {
    ASSERT_GE(value, -1.0);
    ASSERT_LE(value, 1.0);
  }
  EXPECT_THAT(table.values, ::testing::Contains(::testing::Lt(-0.9)));
  EXPECT_THAT(table.values, ::testing::Contains(::testing::Gt(0.9)));
  ASSERT_EQ(RunTool(dir, {"random", "again.txt"}).status, 0);
  EXPECT_EQ(ReadFile(dir / "again.txt"), text);
}

// The file holds the simulation itself, every number exactly.
TEST(TestSignal, TrajectoryIsTheModelIntegratedFromItsInitialState) {
  struct Case {
    std::vector<std::string> options;
    tessary::Parameters p;
  } cases[] = {
      {{}, {40, 90, 110, 45, 12}},
      {{"--params", "50,100,100,50,10"}, {50, 100, 100, 50, 10}},
      {{"--params", "0,1e2,-3.5,0.125,7"}, {0, 100, -3.5, 0.125, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p[0]);
    TempDir dir;
    std::vector<std::string> args = {"trajectory", "simu.txt"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ASSERT_EQ(RunTool(dir, args).status, 0);
    std::array<double, tessary::kStateCount> state = tessary::kInitialState;
    std::vector<double> expected(280);
    tessary::IntegrateRungeKutta(c.p.data(), state.data(), 0.005, expected.data(), 40);
    EXPECT_EQ(ReadSignalFile(dir / "simu.txt", 281).values, expected);
    EXPECT_EQ(SplitLines(ReadFile(dir / "simu.txt")).size(), 40u);
  }
}

TEST(TestSignal, BadCommandLinesAreRefused) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{}, 2, ""},
      {{"sine", "x.txt"}, 2, "unknown command \"sine\""},
      {{"noise"}, 2, "no FILE given"},
      {{"noise", "x.txt", "--length"}, 2, "--length needs a value"},
      {{"noise", "x.txt", "--length", "ten"}, 1, "--length takes a whole number, not \"ten\""},
      {{"noise", "x.txt", "--length", "2.5"}, 1, "--length takes a whole number, not \"2.5\""},
      {{"noise", "x.txt", "--length", "0"}, 1, "--length must be 1 to 1000000, not 0"},
      {{"noise", "x.txt", "--length", "999999999"}, 1, "--length must be 1 to 1000000, not 999999999"},
      {{"noise", "x.txt", "--variance", "-1"}, 1, "--variance must be 0 to 1000000, not -1"},
      {{"noise", "x.txt", "--variance", "nan"}, 1, "--variance takes a number, not \"nan\""},
      {{"noise", "x.txt", "--mean", "-1e7"}, 1, "--mean must be -1000000 to 1000000, not -10000000"},
      {{"noise", "x.txt", "--register", "3"}, 2, "unknown option \"--register\" for noise"},
      {{"noise", "x.txt", "--seed", "-1"}, 1, "--seed takes a whole number from 0"},
      {{"noise", "x.txt", "--seed", "18446744073709551616"}, 1, "not \"18446744073709551616\""},
      {{"mseq", "x.txt", "--register", "14"}, 1, "--register must be 1 to 13, not 14"},
      {{"mseq", "x.txt", "--register", "0"}, 1, "--register must be 1 to 13, not 0"},
      {{"mseq", "no-such-dir/x.txt"}, 1, "cannot open the file :x.txt"},
      {{"random", "x.txt", "--length", "5"}, 2, "unknown option \"--length\" for random"},
      {{"random", "no-such-dir/x.txt"}, 1, "cannot open the file :x.txt"},
      {{"trajectory", "x.txt", "--params", "1,2,3,4"}, 1,
       "--params takes five numbers separated by commas, not \"1,2,3,4\""},
      {{"trajectory", "x.txt", "--params", "1,2,3,4,5,6"}, 1, "not \"1,2,3,4,5,6\""},
      {{"trajectory", "x.txt", "--params", "1,,3,4,5"}, 1, "not \"1,,3,4,5\""},
      {{"trajectory", "x.txt", "--params", "1,2,3,4,nan"}, 1, "not \"1,2,3,4,nan\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TempDir dir;
    const Result r = RunTool(dir, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_THAT(r.err, ::testing::HasSubstr(c.message));
    EXPECT_FALSE(std::filesystem::exists(dir / "x.txt"));
    // A value refused is one line.
    if (c.status == 1) {
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    }
  }
  // A file from before is not truncated by a refused value.
  TempDir dir;
  ::sysid::testing::WriteFile(dir / "x.txt", "earlier");
  EXPECT_EQ(RunTool(dir, {"noise", "x.txt", "--length", "-5"}).status, 1);
  EXPECT_EQ(ReadFile(dir / "x.txt"), "earlier");
}

TEST(TestSignal, HelpExplainsEveryCommand) {
  TempDir dir;
  const Result r = RunTool(dir, {"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_THAT(r.out, ::testing::HasSubstr("testsignal noise FILE"));
  EXPECT_THAT(r.out, ::testing::HasSubstr("testsignal mseq FILE"));
  EXPECT_THAT(r.out, ::testing::HasSubstr("testsignal random FILE"));
  EXPECT_THAT(r.out, ::testing::HasSubstr("testsignal trajectory FILE [--params p0,p1,p2,p3,p4]"));
}

// Each option's refusal names a range; the help of its command gives both
// ends of it, so that the help and the check cannot drift apart.
TEST(TestSignal, HelpGivesTheEndsOfTheRangeEachRefusalNames) {
  ScopedEnv utf8("SYSID_ENCODING", "UTF-8");
  TempDir dir;
  const std::string help = RunTool(dir, {"--help"}).out;
  const std::vector<std::vector<std::string>> cases = {
      {"noise", "x.txt", "--length", "0"},
      {"noise", "x.txt", "--length", "999999999"},
      {"noise", "x.txt", "--mean", "-1e7"},
      {"noise", "x.txt", "--mean", "1e7"},
      {"noise", "x.txt", "--variance", "-0.5"},
      {"mseq", "x.txt", "--register", "0"},
      {"mseq", "x.txt", "--register", "31"},
  };
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const Result refused = RunTool(dir, args);
    ASSERT_EQ(refused.status, 1) << refused.err;
    const auto range = RefusedRange(refused.err);
    ASSERT_TRUE(range) << refused.err;
    // The command's paragraph: from its usage line to the next command's.
    const std::size_t start = help.find("  testsignal " + args[0] + " FILE");
    ASSERT_NE(start, std::string::npos);
    const std::string paragraph = help.substr(start, help.find("\n  testsignal ", start) - start);
    EXPECT_TRUE(WholeNumbersIn(paragraph).contains(range->first))
        << range->first << " not in\n" << paragraph;
    EXPECT_TRUE(WholeNumbersIn(paragraph).contains(range->second))
        << range->second << " not in\n" << paragraph;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace sysid::testsignal
