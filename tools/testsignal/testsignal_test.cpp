/*
 * Runs the tool inside the test process, in temporary folders, and compares the files it writes
 * with what the kit's own functions give for the same values. RunTool collects the status and both
 * output streams of a run, and each test works in a TempDir of its own. Refused command lines are
 * a table of cases, while the help test walks the tool's own grammar, so a new command or flag is
 * covered there without a change.
 */
#include "testsignal.h"

#include <algorithm>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "signal_file.h"
#include "tessary.h"
#include "seeded_noise.h"
#include "signal_generators.h"
#include "testing/temp_dir.h"

namespace sysid::testsignal {
namespace {

using ::sysid::testing::ReadFile;
using ::sysid::testing::ScopedEnv;
using ::sysid::testing::SplitLines;
using ::sysid::testing::TempDir;

struct Result {
  int status;
  std::string out, err;
};

// The folder is passed as the tool's directory, so relative names land in it and the working
// directory of the test process stays as it is.
Result RunTool(const TempDir& dir, std::vector<std::string> args) {
  std::ostringstream out, err;
  const int status = RunTestSignal(args, dir.path(), out, err);
  return {status, out.str(), err.str()};
}

TEST(TestSignal, WritesTheGeneratorsFilesUnderAnyName) {
  TempDir dir;
  ScopedEnv gbk("SYSID_ENCODING", nullptr);
  EXPECT_EQ(RunTool(dir, {"noise", "whitenoise.txt"}).status, 0);
  // The defaults are spelled out as numbers rather than taken from the tool, so a changed default
  // makes this fail.
  EXPECT_EQ(ReadFile(dir / "whitenoise.txt"), FormatWhiteNoise(WhiteNoiseValues(1000, 0, 0.1)));
  // All three values differ from their defaults, so a flag that was ignored or mixed up with
  // another would change the file.
  EXPECT_EQ(RunTool(dir, {"noise", "g.txt", "--length", "902", "--mean", "1", "--variance", "2"}).status,
            0);
  EXPECT_EQ(ReadFile(dir / "g.txt"), FormatWhiteNoise(WhiteNoiseValues(902, 1, 2)));
  EXPECT_EQ(RunTool(dir, {"mseq", "M序列.txt", "--register", "8"}).status, 0);
  // The name was typed in UTF-8 and is expected on disk in GBK, where the two characters are D0 F2
  // and C1 D0. The dot ends the last hex escape; a hex digit in its place would be read as part of
  // it.
  EXPECT_EQ(ReadFile(dir / "M\xD0\xF2\xC1\xD0.txt"), FormatMSequence(MSequenceValues(8)));
}

// Covers both branches of WriteNoise: seed 0 must give the same file as no seed at all, and seed
// 42 the draw of SeededWhiteNoise.
TEST(TestSignal, SeededNoiseIsTheKitsDrawOfThatSeed) {
  TempDir dir;
  ASSERT_EQ(RunTool(dir, {"noise", "s0.txt", "--seed", "0"}).status, 0);
  EXPECT_EQ(ReadFile(dir / "s0.txt"), FormatWhiteNoise(WhiteNoiseValues(1000, 0, 0.1)));
  ASSERT_EQ(RunTool(dir, {"noise", "s42.txt", "--seed", "42", "--length", "50", "--variance", "2"})
                .status,
            0);
  // The mean is not on the command line, so the 0 here is the default.
  EXPECT_EQ(ReadFile(dir / "s42.txt"), FormatWhiteNoise(SeededWhiteNoise(42, 50, 0, 2)));
  // A seed other than the suite's leads to WriteSignal, whose open fails in a folder that does not
  // exist. The whole text is compared, so a second newline after the message would show.
  EXPECT_EQ(RunTool(dir, {"noise", "no-such-dir/x.txt", "--seed", "42"}).err,
            "testsignal: cannot open the file :x.txt\n");
}

TEST(TestSignal, RandomTableIsTwentyNumbersInUnitRangeOnEachOf101Lines) {
  TempDir dir;
  ASSERT_EQ(RunTool(dir, {"random", "rand.txt"}).status, 0);
  const std::string text = ReadFile(dir / "rand.txt");
  const std::vector<std::string> lines = SplitLines(text);
  ASSERT_EQ(lines.size(), 101u);
  // 2021 is one above the 101 * 20 = 2020 values expected.
  const SignalFileContents table = ReadSignalFile(dir / "rand.txt", 2021);
  ASSERT_EQ(table.values.size(), 2020u);
  for (double value : table.values) {
    ASSERT_GE(value, -1.0);
    ASSERT_LE(value, 1.0);
  }
  // The limits above would also accept a table of zeros; this and the next line ask for values
  // near both ends of the range.
  EXPECT_THAT(table.values, ::testing::Contains(::testing::Lt(-0.9)));
  EXPECT_THAT(table.values, ::testing::Contains(::testing::Gt(0.9)));
  // A second run must give the same bytes, which holds only while the table's seed is fixed.
  ASSERT_EQ(RunTool(dir, {"random", "again.txt"}).status, 0);
  EXPECT_EQ(ReadFile(dir / "again.txt"), text);
}

// The file holds the simulation itself, every number exactly.
TEST(TestSignal, TrajectoryIsTheModelIntegratedFromItsInitialState) {
  struct Case {
    // Added after FILE. The first case has none and so checks the default parameters; the third
    // mixes an exponent, a negative number and a fraction.
    std::vector<std::string> options;
    tessary::Parameters p;
  } cases[] = {
      {{}, {40, 90, 110, 45, 12}},
      {{"--params", "50,100,100,50,10"}, {50, 100, 100, 50, 10}},
      {{"--params", "0,1e2,-3.5,0.125,7"}, {0, 100, -3.5, 0.125, 7}},
  };
  for (const Case& c : cases) {
    // The first parameter is 40, 50 or 0, which is enough to tell the cases apart in a failure
    // message.
    SCOPED_TRACE(c.p[0]);
    TempDir dir;
    std::vector<std::string> args = {"trajectory", "simu.txt"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ASSERT_EQ(RunTool(dir, args).status, 0);
    // A fresh copy for each case, so nothing written into it during the integration carries over
    // to the next.
    std::array<double, tessary::kStateCount> state = tessary::kInitialState;
    // 280 values over the 40 lines expected below make 7 states a line.
    std::vector<double> expected(280);
    tessary::IntegrateRungeKutta(c.p.data(), state.data(), 0.005, expected.data(), 40);
    // Exact equality is meant, without a tolerance: 17 significant digits are enough to read back
    // the same double.
    EXPECT_EQ(ReadSignalFile(dir / "simu.txt", 281).values, expected);
    EXPECT_EQ(SplitLines(ReadFile(dir / "simu.txt")).size(), 40u);
  }
}

// Each case gives the exit status and a telling part of the message: 2 for a usage error, 1 for a
// refused value or a file that cannot be written. The seed 18446744073709551616 is 2^64, one more
// than std::uint64_t holds, so that case checks overflow.
TEST(TestSignal, BadCommandLinesAreRefused) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{}, 2, "testsignal: no command given (see testsignal --help)"},
      {{"sine", "x.txt"}, 2, "unknown command \"sine\" (one of: noise, mseq, random, trajectory)"},
      {{"noise"}, 2, "testsignal noise: no FILE given (see testsignal noise --help)"},
      {{"noise", "x.txt", "y.txt"}, 2, "unexpected argument \"y.txt\""},
      {{"noise", "x.txt", "--length"}, 2, "--length needs a value"},
      {{"noise", "x.txt", "--length", "ten"}, 1,
       "testsignal noise: --length must be a whole number from 1 to 1000000, not \"ten\""},
      {{"noise", "x.txt", "--length=2.5"}, 1, "--length must be a whole number from 1 to 1000000, not \"2.5\""},
      {{"noise", "x.txt", "--length", "0"}, 1, "--length must be a whole number from 1 to 1000000, not \"0\""},
      {{"noise", "x.txt", "--length", "999999999"}, 1, "not \"999999999\""},
      {{"noise", "x.txt", "--variance", "-1"}, 1, "--variance must be a number in [0, 1000000], not \"-1\""},
      {{"noise", "x.txt", "--variance", "nan"}, 1, "--variance must be a number in [0, 1000000], not \"nan\""},
      {{"noise", "x.txt", "--mean", "-1e7"}, 1,
       "--mean must be a number in [-1000000, 1000000], not \"-1e7\""},
      {{"noise", "x.txt", "--register", "3"}, 2, "unknown flag \"--register\""},
      {{"noise", "x.txt", "--length", "10", "--length", "20"}, 2,
       "testsignal noise: --length given twice (see testsignal noise --help)"},
      {{"noise", "x.txt", "--seed", "-1"}, 1, "--seed must be a whole number from 0"},
      {{"noise", "x.txt", "--seed", "18446744073709551616"}, 1, "not \"18446744073709551616\""},
      {{"mseq", "x.txt", "--register", "14"}, 1, "--register must be a whole number from 1 to 13, not \"14\""},
      {{"mseq", "x.txt", "--register", "0"}, 1, "--register must be a whole number from 1 to 13, not \"0\""},
      {{"mseq", "no-such-dir/x.txt"}, 1, "cannot open the file :x.txt"},
      {{"random", "x.txt", "--length", "5"}, 2, "unknown flag \"--length\""},
      {{"random", "no-such-dir/x.txt"}, 1, "cannot open the file :x.txt"},
      {{"trajectory", "x.txt", "--params", "1,2,3,4"}, 1,
       "--params must be 5 finite numbers separated by commas, not \"1,2,3,4\""},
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
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(std::filesystem::exists(dir / "x.txt"));
    // One newline means one line of error, so neither a usage text nor a second message may
    // follow. On failure the whole text is printed.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  // A file from before is not truncated by a refused value.
  TempDir dir;
  ::sysid::testing::WriteFile(dir / "x.txt", "earlier");
  // The refusal has to come before the file is opened, since opening it for writing would already
  // empty it.
  EXPECT_EQ(RunTool(dir, {"noise", "x.txt", "--length", "-5"}).status, 1);
  EXPECT_EQ(ReadFile(dir / "x.txt"), "earlier");
}

// The help, of the tool and of each command, gives every command's usage and
// states the check and default of every flag of the table, so that the help
// and the checks cannot drift apart.
TEST(TestSignal, HelpStatesEveryCheckAndDefault) {
  ScopedEnv utf8("SYSID_ENCODING", "UTF-8");
  TempDir dir;
  const Result tool = RunTool(dir, {"--help"});
  EXPECT_EQ(tool.status, 0);
  EXPECT_THAT(tool.out, ::testing::HasSubstr("testsignal trajectory FILE [--params p0,p1,p2,p3,p4]"));
  for (const Command& command : TestSignalGrammar().commands) {
    SCOPED_TRACE(command.name);
    // --help is given along with a FILE and must win over it; the check at the end of the test
    // confirms that no x.txt was written.
    const Result help = RunTool(dir, {command.name, "x.txt", "--help"});
    EXPECT_EQ(help.status, 0);
    for (const std::string& text : {tool.out, help.out}) {
      EXPECT_THAT(text, ::testing::HasSubstr("testsignal " + command.name + " FILE"));
      for (const FlagRow& row : command.flags) {
        SCOPED_TRACE(row.name);
        // The newline and the two spaces make sure that the flag starts a line of its own and is
        // not just mentioned in running text.
        EXPECT_THAT(text, ::testing::HasSubstr("\n  --" + row.name + " " + row.value_name + " "));
        // The expected text is built from the row itself, so for the length of noise it ends in
        // "default 1000".
        EXPECT_THAT(text, ::testing::HasSubstr(CheckText(row.check) + ", default " + row.fallback));
      }
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace sysid::testsignal
