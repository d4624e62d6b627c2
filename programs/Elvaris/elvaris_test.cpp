/*
 * Runs RunElvaris in temporary folders and checks its status, both streams and the files it
 * leaves. The fixture supplies the folder, the inputs and the streams, and one test checks the
 * numbers on noise-free data. The others cover the two kinds of failure: files that cannot be
 * opened, reported as "ERROR" on the output stream, and bad contents, reported by name on the
 * error stream.
 */
#include "elvaris.h"

#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "signal_generators.h"
#include "testing/temp_dir.h"

namespace sysid::elvaris {
namespace {

using ::sysid::testing::ReadFile;
using ::sysid::testing::ScopedEnv;
using ::sysid::testing::SignalText;
using ::sysid::testing::SplitLines;
using ::sysid::testing::TempDir;
using ::sysid::testing::WriteFile;

constexpr std::size_t kSamples = 607;

class ElvarisTest : public ::testing::Test {
 protected:
  void WriteInputs(const std::vector<double>& noise) {
    WriteFile(dir_ / "m.txt", FormatMSequence(MSequenceValues(10)));
    WriteFile(dir_ / "wnoise.txt", SignalText(noise));
  }
  int Run() {
    // Emptied so that a test calling Run in a loop compares the text of the latest run alone.
    out_.str("");
    err_.str("");
    return RunElvaris(dir_.path(), out_, err_);
  }

  ScopedEnv utf8_{"SYSID_ENCODING", "UTF-8"};
  TempDir dir_;
  std::ostringstream out_, err_;
};

TEST_F(ElvarisTest, NoiseFreeEstimatesReachThePlant) {
  // Without noise the plant follows the model exactly, so the estimates can be compared to all six
  // printed decimals.
  WriteInputs(std::vector<double>(kSamples, 0.0));
  ASSERT_EQ(Run(), 0) << err_.str();
  EXPECT_EQ(err_.str(), "");
  EXPECT_EQ(out_.str(), "-1.500000\n0.700000\n1.000000\n0.500000\n");
  // The console uses "%f" and the file "%lf", which print a double alike, so the texts must be
  // equal.
  EXPECT_EQ(ReadFile(dir_ / "result.txt"), out_.str());

  // Every step updates and writes all four estimates, and ends its line,
  // also once the estimates have settled.
  const std::string trace = ReadFile(dir_ / "IV.txt");
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.back(), '\n');
  const std::vector<std::string> lines = SplitLines(trace);
  // One header line and 600 step lines.
  ASSERT_EQ(lines.size(), 601u);
  EXPECT_EQ(lines[0], "N" + std::string(5, ' ') + "a1" + std::string(9, ' ') + "a2" +
                          std::string(10, ' ') + "b1" + std::string(9, ' ') + "b2" +
                          std::string(8, ' '));
  for (std::size_t n = 0; n < 600; ++n) {
    // MatchesRegex must match the whole line, so surplus text fails too; ASSERT stops at the first
    // bad line instead of reporting hundreds.
    ASSERT_THAT(lines[n + 1], ::testing::MatchesRegex("N:" + std::to_string(n) +
                                                      "( -?[0-9]+\\.[0-9]{6}  ){4}"));
  }
  // The first step fits y(6) = 9.5775 from u(5) = u(4) = 1 and x(5) = x(4) = 0.
  EXPECT_EQ(lines[1], "N:0 0.000000   0.000000   4.788748   4.788748  ");
  EXPECT_EQ(lines.back(), "N:599 -1.500000   0.700000   1.000000   0.500000  ");
}

TEST_F(ElvarisTest, FileThatCannotBeOpenedPrintsError) {
  struct Case {
    const char* name;
    const char* missing;      // removed input, or nullptr
    const char* short_input;  // input with 606 numbers, or nullptr
    const char* blocked;      // a directory where an output goes, or nullptr
  } cases[] = {
      {"m.txt missing: nothing else is opened", "m.txt", nullptr, nullptr},
      {"wnoise.txt missing", "wnoise.txt", nullptr, nullptr},
      {"opening comes before counting", "wnoise.txt", "m.txt", nullptr},
      {"IV.txt cannot be created", nullptr, nullptr, "IV.txt"},
      {"result.txt cannot be created", nullptr, nullptr, "result.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each case, so that a removed input or a blocking directory does not carry
    // over.
    TempDir dir;
    WriteFile(dir / "m.txt", FormatMSequence(MSequenceValues(10)));
    WriteFile(dir / "wnoise.txt", SignalText(std::vector<double>(kSamples, 0.0)));
    // Shortening comes before removal. The third case thus has 606 numbers in "m.txt" and no
    // "wnoise.txt", and must print "ERROR" rather than the count message.
    if (c.short_input) WriteFile(dir / c.short_input, SignalText(std::vector<double>(606, 0.0)));
    if (c.missing) std::filesystem::remove(dir / c.missing);
    // A directory of that name makes opening the output stream fail.
    if (c.blocked) std::filesystem::create_directory(dir / c.blocked);
    out_.str("");
    err_.str("");
    EXPECT_EQ(RunElvaris(dir.path(), out_, err_), 1);
    EXPECT_EQ(out_.str(), "ERROR");
    EXPECT_EQ(err_.str(), "");
    // Checked for missing inputs only: when "result.txt" is blocked, "IV.txt" has already been
    // written.
    if (c.missing) {
      EXPECT_FALSE(std::filesystem::exists(dir / "IV.txt"));
      EXPECT_FALSE(std::filesystem::exists(dir / "result.txt"));
    }
  }
}

// In the last case the file is also far too short, yet the bad token is what gets reported.
TEST_F(ElvarisTest, ShortOrBadInputNamesTheFile) {
  struct Case {
    const char* file;
    std::string contents;
    const char* message;
  } cases[] = {
      {"m.txt", SignalText(std::vector<double>(606, 1.0)), "m.txt: holds 606 numbers, 607 are needed\n"},
      {"wnoise.txt", "", "wnoise.txt: holds 0 numbers, 607 are needed\n"},
      {"wnoise.txt", "0.1\n-0.2\n0.3e\n", "wnoise.txt: line 3: \"0.3e\" is not a number\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // The cases share one folder, so both inputs are restored before one of them is spoiled.
    WriteInputs(WhiteNoiseValues(kSamples, 0, 0.1));
    // A marker: opening "IV.txt" for writing would truncate it, so its survival shows that the run
    // stopped earlier.
    WriteFile(dir_ / "IV.txt", "the last good run\n");
    WriteFile(dir_ / c.file, c.contents);
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(err_.str(), c.message);
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(ReadFile(dir_ / "IV.txt"), "the last good run\n");
  }
}

}  // namespace
}  // namespace sysid::elvaris
