/*
 * Checks the stop rule by itself and then whole Garvent runs, from input files to result file.
 * GarventTest gives each test its own folder and captured streams: WriteInputs fills the folder,
 * Run executes the program there, and Trajectory parses Data3.txt back into rows. The runs cover a
 * recursion that never stops, one that stops early, and failures that must leave an earlier result
 * alone.
 */
#include "garvent.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "signal_generators.h"
#include "testing/temp_dir.h"

namespace sysid::garvent {
namespace {

using ::sysid::testing::ReadFile;
using ::sysid::testing::ScopedEnv;
using ::sysid::testing::SignalText;
using ::sysid::testing::SplitLines;
using ::sysid::testing::TempDir;
using ::sysid::testing::WriteFile;

constexpr const char* kHeader = "a0\t\ta1\t\tb0\t\tb1\t\tc1\t\tc2";
// Half a unit in the last of the six decimals written.
constexpr double kPrinted = 5e-7;

TEST(GarventStopRule, LargestDeviationMustBeBelowTheToleranceStrictly) {
  // The closest double below 0.01, so the cases pin the comparison to the strict side of the
  // limit.
  const double just_below = std::nextafter(0.01, 0.0);
  struct Case {
    GarventParameters theta;
    bool met;
  } cases[] = {
      {{0, 0, 0, 0, 0, 0}, true},
      {{0, 0, 0, 0, 0, 0.01}, false},  // exactly 0.01 goes on
      {{-0.01, 0, 0, 0, 0, 0}, false},
      {{0, 0, just_below, -just_below, 0, 0}, true},
      {{0.0099, 0, 0, 0.02, 0, 0}, false},  // the largest deviation decides
  };
  // With a truth of zero each theta entry is its own deviation, which keeps the limit cases free
  // of subtraction rounding.
  const GarventParameters zero{};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.theta));
    EXPECT_EQ(GarventStopRuleMet(c.theta, zero), c.met);
  }
  // Also exercises the default truth argument, against which every deviation is 0.
  EXPECT_TRUE(GarventStopRuleMet(kGarventTruth));
}

class GarventTest : public ::testing::Test {
 protected:
  // data1.txt: one period of the M-sequence, 1023 whole numbers.
  void WriteInputs(const std::vector<double>& noise, const std::string& after = "") {
    // Text passed in after lands behind the numbers of both files, to show what a run does with
    // trailing content.
    WriteFile(dir_ / "data1.txt", FormatMSequence(MSequenceValues(10)) + after);
    WriteFile(dir_ / "data2.txt", SignalText(noise) + after);
  }
  int Run() {
    // The streams are shared by all runs of a test, so they are emptied to keep each run's
    // messages apart.
    out_.str("");
    err_.str("");
    return RunGarvent(dir_.path(), out_, err_);
  }
  // The data lines of Data3.txt after checking the header.
  std::vector<GarventParameters> Trajectory() const {
    std::vector<std::string> lines = SplitLines(ReadFile(dir_ / "Data3.txt"));
    EXPECT_FALSE(lines.empty());
    // EXPECT_FALSE does not end the function, so this return is what keeps lines[0] from being
    // read in an empty list.
    if (lines.empty()) return {};
    EXPECT_EQ(lines[0], kHeader);
    std::vector<GarventParameters> rows;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      // Six tab-separated numbers with exactly six decimals each; sscanf alone would accept looser
      // layouts.
      EXPECT_THAT(lines[i], ::testing::MatchesRegex("(-?[0-9]+\\.[0-9]{6}\t){5}-?[0-9]+\\.[0-9]{6}"));
      GarventParameters& row = rows.emplace_back();
      std::sscanf(lines[i].c_str(), "%lf %lf %lf %lf %lf %lf", &row[0], &row[1], &row[2], &row[3],
                  &row[4], &row[5]);
    }
    return rows;
  }
  // Works out the deviation separately from GarventStopRuleMet, so the run tests don't rely on the
  // function they check.
  static double LargestDeviation(const GarventParameters& theta) {
    double largest = 0;
    for (int i = 0; i < 6; ++i) largest = std::max(largest, std::fabs(theta[i] - kGarventTruth[i]));
    return largest;
  }

  ScopedEnv utf8_{"SYSID_ENCODING", "UTF-8"};
  TempDir dir_;
  std::ostringstream out_, err_;
};

TEST_F(GarventTest, NoiseFreeRunNeverStops) {
  // Without noise c1 and c2 cannot be estimated: only the plant converges.
  // What follows the first 600 values is never read.
  WriteInputs(std::vector<double>(600, 0.0), " not read\n");
  ASSERT_EQ(Run(), 0) << err_.str();
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(err_.str(), "");
  const std::vector<GarventParameters> rows = Trajectory();
  // The regressor is (-3.75, -1.5, 1, 1, 0, 0), whose squares sum to 18.3125. With so large a P
  // the estimate is nearly the regressor times 6.075 / 18.3125 = 0.331741, and -3.75 times that
  // gives -1.244027.
  ASSERT_EQ(rows.size(), 498u);
  // The first step fits y(4) = 6.075 from y(3) = 3.75, y(2) = 1.5 (u = 1, 1, ...)
  // and the two zero residuals that precede sample 4.
  EXPECT_EQ(SplitLines(ReadFile(dir_ / "Data3.txt"))[1],
            "-1.244027\t-0.497611\t0.331741\t0.331741\t0.000000\t0.000000");
  EXPECT_THAT(SplitLines(ReadFile(dir_ / "Data3.txt")).back(),
              ::testing::StartsWith("-1.500000\t0.700000\t1.000000\t0.500000\t"));
  // With zero noise the residual entries carry no usable information, so both noise estimates must
  // still print as zero in the last row.
  EXPECT_EQ(rows.back()[4], 0.0);
  EXPECT_EQ(rows.back()[5], 0.0);
}

TEST_F(GarventTest, NoisyRunEndsWithTheStepThatMeetsTheRule) {
  WriteInputs(WhiteNoiseValues(600, 0, 0.0001));
  ASSERT_EQ(Run(), 0) << err_.str();
  const std::vector<GarventParameters> rows = Trajectory();
  ASSERT_GE(rows.size(), 2u);
  ASSERT_LT(rows.size(), 498u);
  // The file holds rounded values, so a deviation just under 0.01 may read back as up to
  // 0.0100005, and one just over it as down to 0.0099995.
  EXPECT_LE(LargestDeviation(rows.back()), 0.01 + kPrinted);
  for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
    // Row 0 belongs to step 2, hence the offset in the message.
    ASSERT_GE(LargestDeviation(rows[i]), 0.01 - kPrinted) << "step " << i + 2;
  }
}

TEST_F(GarventTest, BadInputLeavesTheLastResultUntouched) {
  struct Case {
    const char* file;
    std::string contents;  // "" removes the file
    const char* message;
  } cases[] = {
      {"data1.txt", "", "data1.txt: cannot open the file\n"},
      {"data2.txt", "", "data2.txt: cannot open the file\n"},
      {"data1.txt", "  1  -1\n  1.0  1\n", "data1.txt: line 2: \"1.0\" is not a whole number\n"},
      {"data1.txt", SignalText(std::vector<double>(599, 1.0)),
       "data1.txt: holds 599 numbers, 600 are needed\n"},
      {"data2.txt", SignalText(std::vector<double>(599, 0.0)),
       "data2.txt: holds 599 numbers, 600 are needed\n"},
      {"data2.txt", "0.1 nan? 0.2", "data2.txt: line 1: \"nan?\" is not a number\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Every case starts from two good inputs and a recognizable old result, then spoils one input
    // only, so the message can be traced to that file.
    WriteInputs(WhiteNoiseValues(600, 0, 0.1));
    WriteFile(dir_ / "Data3.txt", "the last good run\n");
    ::sysid::testing::WriteOrRemove(dir_ / c.file, c.contents);
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(err_.str(), c.message);
    EXPECT_EQ(ReadFile(dir_ / "Data3.txt"), "the last good run\n");
  }
}

TEST_F(GarventTest, ResultFileThatCannotBeCreated) {
  WriteInputs(WhiteNoiseValues(600, 0, 0.1));
  // A directory that already has the result's name makes creating the file fail while both inputs
  // stay valid.
  std::filesystem::create_directory(dir_ / "Data3.txt");
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(err_.str(), "Data3.txt: cannot create the file\n");
}

}  // namespace
}  // namespace sysid::garvent
