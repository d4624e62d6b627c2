/*
 * Writes small files into a temporary directory and reads them back at two levels: ReadSignalFile
 * for the values and the first bad token with its line, and ReadSignalValues for the RunError
 * built from the same contents. ParseSignalNumber, which both rest on, is also tested alone on
 * single tokens.
 */
#include "signal_file.h"

#include <limits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/temp_dir.h"

namespace sysid {
namespace {

using ::sysid::testing::ReadFile;
using ::sysid::testing::ScopedEnv;
using ::sysid::testing::TempDir;
using ::sysid::testing::WriteFile;

TEST(ReadSignalFile, ReadsCountNumbersAcrossAnyWhiteSpace) {
  TempDir dir;
  // The count of 4 is reached at +3, so the word after it is never parsed and bad_token stays
  // empty.
  WriteFile(dir / "s.txt", "  1   -1 \n\t2.5e1\n +3 not-read-at-all");
  const SignalFileContents c = ReadSignalFile(dir / "s.txt", 4);
  EXPECT_TRUE(c.opened);
  EXPECT_EQ(c.values, (std::vector<double>{1, -1, 25, 3}));
  EXPECT_TRUE(c.bad_token.empty());
}

// Where from_chars reports out of range, the parser falls back on strtod_l, which gives infinity
// or 0. 3e-324 is more than half the smallest subnormal, about 4.94e-324, so it rounds to that and
// not to 0.
TEST(ParseSignalNumber, ReadsTheValueThatPercentLfReads) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* token;
    double value;
  } cases[] = {
      {"1e400", inf},  // beyond the range of double
      {"-1e400", -inf},
      {"1e-400", 0.0},  // below the smallest subnormal
      {"3e-324", std::numeric_limits<double>::denorm_min()},
      {"-.5", -0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    double value = 7.0;
    ASSERT_TRUE(ParseSignalNumber(c.token, NumberKind::kReal, &value));
    EXPECT_EQ(value, c.value);
  }
}

TEST(ReadSignalFile, ReportsWhatItFound) {
  struct Case {
    const char* text;
    NumberKind kind;
    std::size_t values_read;
    const char* bad_token;
    int line;
  } cases[] = {
      {"1 2 3", NumberKind::kReal, 3, "", 0},
      {"1 2\n3x 4", NumberKind::kReal, 2, "3x", 2},
      {"1\n\n\nabc", NumberKind::kReal, 1, "abc", 4},
      {"1 -1 +1 1", NumberKind::kInteger, 4, "", 0},
      {"1 -1 0.5", NumberKind::kInteger, 2, "0.5", 1},
      {"1 1.0", NumberKind::kInteger, 1, "1.0", 1},
      {"--1", NumberKind::kReal, 0, "--1", 1},
      {"", NumberKind::kReal, 0, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TempDir dir;
    WriteFile(dir / "s.txt", c.text);
    const SignalFileContents got = ReadSignalFile(dir / "s.txt", 4, c.kind);
    EXPECT_EQ(got.values.size(), c.values_read);
    EXPECT_EQ(got.bad_token, c.bad_token);
    EXPECT_EQ(got.bad_token_line, c.line);
  }
}

TEST(ReadSignalValues, MessagesNameTheFileAndTheFault) {
  TempDir dir;
  WriteFile(dir / "short.txt", "1 2 3");
  WriteFile(dir / "word.txt", "1 2\nx 4");
  WriteFile(dir / "real.txt", "1 0.5 1 1");
  std::filesystem::create_directory(dir / "folder.txt");  // opens on Linux, then fails to read
  struct Case {
    const char* name;
    NumberKind kind;
    const char* message;
  } cases[] = {
      {"missing.txt", NumberKind::kReal, "missing.txt: cannot open the file"},
      {"folder.txt", NumberKind::kReal, "folder.txt: cannot open the file"},
      {"short.txt", NumberKind::kReal, "short.txt: holds 3 numbers, 4 are needed"},
      {"word.txt", NumberKind::kReal, "word.txt: line 2: \"x\" is not a number"},
      {"real.txt", NumberKind::kInteger, "real.txt: line 1: \"0.5\" is not a whole number"},
  };
  // word.txt is both short and malformed; DescribeShortfall looks at the bad token before the
  // count, so the message gives the line.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      (void)ReadSignalValues(dir.path(), c.name, 4, c.kind);
      ADD_FAILURE() << "no error";
    } catch (const RunError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(ReadSignalValues, ChineseNamesFollowTheEncodingSetting) {
  TempDir dir;
  const std::string gbk_name = "M\xD0\xF2\xC1\xD0.txt";  // "M序列.txt" in GBK
  WriteFile(dir / gbk_name, "1 2");
  {
    // Unset, the setting follows the locale: one whose character set is not UTF-8.
    ScopedEnv env("SYSID_ENCODING", nullptr);
    ScopedEnv locale("LC_ALL", "C");
    EXPECT_EQ(ReadSignalValues(dir.path(), "M序列.txt", 2), (std::vector<double>{1, 2}));
  }
  ScopedEnv env("SYSID_ENCODING", "UTF-8");
  // The file on disk has the GBK bytes in its name, which the UTF-8 form of the same name does not
  // match.
  EXPECT_THROW((void)ReadSignalValues(dir.path(), "M序列.txt", 2), RunError);
}

}  // namespace
}  // namespace sysid
