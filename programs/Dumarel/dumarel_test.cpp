/*
 * Runs Dumarel in a temporary folder and checks its console text, trajectory file and error
 * handling. The fixture writes an M-sequence and a noise file, and the tests then spoil an input,
 * the result path or the encoding setting to provoke one failure at a time. The noise-free run
 * checks the numbers, since the estimates must then settle on the plant's own parameters before
 * and after the switch.
 */
#include "dumarel.h"

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "signal_generators.h"
#include "testing/temp_dir.h"

namespace sysid::dumarel {
namespace {

using ::sysid::testing::ReadFile;
using ::sysid::testing::ScopedEnv;
using ::sysid::testing::SignalText;
using ::sysid::testing::SplitLines;
using ::sysid::testing::TempDir;
using ::sysid::testing::WriteFile;

constexpr const char* kResultUtf8 = "递推结果.txt";

class DumarelTest : public ::testing::Test {
 protected:
  void WriteInputs(double noise_variance, std::size_t noise_count = 1000) {
    WriteFile(dir_ / "m.txt", FormatMSequence(MSequenceValues(10)));
    std::vector<double> v(noise_count, 0.0);
    // Variance 0 keeps the exact zeros set above, which the noise-free test needs for its
    // hand-worked first line.
    if (noise_variance > 0) v = WhiteNoiseValues(static_cast<int>(noise_count), 0, noise_variance);
    WriteFile(dir_ / "whitenoise.txt", SignalText(v));
  }
  // The streams are not cleared here, so a test that runs more than once has to empty them itself.
  int Run() { return RunDumarel(dir_.path(), out_, err_); }

  ScopedEnv utf8_{"SYSID_ENCODING", "UTF-8"};
  TempDir dir_;
  std::ostringstream out_, err_;
};

TEST_F(DumarelTest, NoiseFreeRunTracksBothParameterSets) {
  WriteInputs(0.0);
  ASSERT_EQ(Run(), 0) << err_.str();
  EXPECT_EQ(err_.str(), "");

  double a, b, ea, eb;
  // Blanks in a sscanf format match any run of white space, so this reads the values but does not
  // prove the spacing; the pattern further down does.
  ASSERT_EQ(std::sscanf(out_.str().c_str(), "%lf   %lf   \n误差:\n%lf   %lf   ", &a, &b, &ea, &eb), 4)
      << out_.str();
  EXPECT_NEAR(a, 0.6, 1e-2);  // old samples keep a weight of about 0.99^600
  EXPECT_NEAR(b, 0.3, 1e-2);
  // Errors are always against the parameters in force at the end.
  EXPECT_NEAR(ea, a - 0.6, 1e-6);
  EXPECT_NEAR(eb, b - 0.3, 1e-6);
  EXPECT_THAT(out_.str(), ::testing::MatchesRegex("-?[0-9]+\\.[0-9]{6}   -?[0-9]+\\.[0-9]{6}   \n"
                                                  "误差:\n-?[0-9]+\\.[0-9]{6}   -?[0-9]+\\.[0-9]{6}   "));

  // The first line can be worked by hand: y(2) = -0.4 + 0.5 = 0.1 and phi = (-0.5, 1). With so
  // large a starting P, one step gives nearly phi * 0.1 / 1.25 = (-0.04, 0.08).
  const std::vector<std::string> lines = SplitLines(ReadFile(dir_ / kResultUtf8));
  ASSERT_EQ(lines.size(), 900u);
  // The first step fits y(2) = -0.8 y(1) + 0.5 u(1) from y(1) = 0.5 (u = 1, 1, ...).
  EXPECT_EQ(lines[0], "-0.040000    0.080000    ");
  EXPECT_EQ(ReadFile(dir_ / kResultUtf8).back(), '\n');
  for (const std::string& line : lines) {
    ASSERT_THAT(line, ::testing::MatchesRegex("-?[0-9]+\\.[0-9]{6}    -?[0-9]+\\.[0-9]{6}    "));
  }
  // Before the switch (step 298 has target y(300)) the estimates sit at (0.8, 0.5).
  ASSERT_EQ(std::sscanf(lines[290].c_str(), "%lf %lf", &a, &b), 2);
  // Index 290 has the target y(292), eight samples before the switch.
  EXPECT_NEAR(a, 0.8, 1e-4);
  EXPECT_NEAR(b, 0.5, 1e-4);
}

TEST_F(DumarelTest, ChineseTextAndFileNameAreGbkByDefault) {
  WriteInputs(0.1);
  ScopedEnv gbk("SYSID_ENCODING", nullptr);
  ASSERT_EQ(Run(), 0) << err_.str();
  // The expected text and file name are given as raw bytes, so the check does not depend on the
  // program's own encoder.
  EXPECT_THAT(out_.str(), ::testing::HasSubstr("\n\xCE\xF3\xB2\xEE:\n"));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "\xB5\xDD\xCD\xC6\xBD\xE1\xB9\xFB.txt"));
}

TEST_F(DumarelTest, BadInputLeavesTheLastResultUntouched) {
  struct Case {
    const char* file;
    std::string contents;  // "" removes the file
    const char* message;
  } cases[] = {
      {"m.txt", "", "m.txt: cannot open the file\n"},
      {"whitenoise.txt", SignalText(std::vector<double>(999, 0.0)),
       "whitenoise.txt: holds 999 numbers, 1000 are needed\n"},
      {"m.txt", "1 -1\n1 one 1\n", "m.txt: line 2: \"one\" is not a number\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    WriteInputs(0.1);
    WriteFile(dir_ / kResultUtf8, "the last good run\n");
    ::sysid::testing::WriteOrRemove(dir_ / c.file, c.contents);
    // Without this the messages of earlier cases would still be in the streams and the exact
    // comparisons would fail.
    out_.str("");
    err_.str("");
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(err_.str(), c.message);
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(ReadFile(dir_ / kResultUtf8), "the last good run\n");
  }
}

TEST_F(DumarelTest, ResultFileThatCannotBeCreated) {
  WriteInputs(0.1);
  // A directory under the result's name makes creating the file fail even though both inputs are
  // good.
  std::filesystem::create_directory(dir_ / kResultUtf8);
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(err_.str(), "递推结果.txt: cannot create the file\n");
  EXPECT_EQ(out_.str(), "");
}

TEST_F(DumarelTest, UnknownEncodingSettingStopsBeforeAnyOutput) {
  WriteInputs(0.1);
  // The inputs are valid, so the encoding setting alone must cause the failure, and it must do so
  // before the result file appears.
  ScopedEnv bad("SYSID_ENCODING", "latin1");
  EXPECT_EQ(Run(), 1);
  EXPECT_THAT(err_.str(), ::testing::HasSubstr("SYSID_ENCODING=latin1"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / kResultUtf8));
}

}  // namespace
}  // namespace sysid::dumarel
