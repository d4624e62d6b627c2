// `korvane --run` with every field out of its range or not a number: one line
// on standard error that names the field and its range, exit status 1, and
// the signal files of the run before untouched.

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "korvane_cli.h"
#include "testing/folder_contents.h"
#include "testing/temp_dir.h"

namespace sysid::korvane {
namespace {

using ::sysid::testing::ScopedEnv;
using ::sysid::testing::TempDir;
using ::sysid::testing::WriteFile;
using ::testing::HasSubstr;

// Keeps the two streams apart, so a test can tell that a refusal went to standard error while
// standard output stayed empty or held only JSON.
struct Outcome {
  int status;
  std::string out, err;
};

class KorvaneFieldsTest : public ::testing::Test {
 protected:
  // The signal files an earlier run left, which a refused run must keep.
  void SetUp() override {
    // Both files hold words rather than numbers, so a run that generated its signals before
    // refusing would change them and fail the folder comparison.
    WriteFile(dir_ / "MSerials.txt", "earlier M-sequence");
    WriteFile(dir_ / "WhiteNoise2.txt", "earlier noise");
  }
  // Takes the arguments by value because it puts --run in front of them; the caller's list, used
  // again for the next form, stays as it was.
  Outcome Run(std::vector<std::string> args) {
    args.insert(args.begin(), "--run");
    std::ostringstream out, err;
    const int status = RunKorvaneCommand(args, dir_.path(), out, err);
    return {status, out.str(), err.str()};
  }

  // The expected messages below are UTF-8 literals, some of them Chinese, so the output encoding
  // is pinned for the life of the fixture instead of following the caller's environment.
  ScopedEnv utf8_{"SYSID_ENCODING", "UTF-8"};
  TempDir dir_;
};

// The limits depend on one another. The start position ends at Mlen - N, which is 423 without
// further flags and 1023 - 1022 = 1 for a length of 1022. The length must stay below Mlen = 2^n -
// 1, hence 8191 for register 13. Register 3 gives only 7 values, fewer than the shortest allowed
// length of 11, so the lower limit of n becomes 4, where Mlen is 15.
TEST_F(KorvaneFieldsTest, AValueOutOfItsRangeIsOneLineExitOneAndNothingWritten) {
  struct Case {
    std::vector<std::string> args;
    const char* message;  // the whole line, as lumisk's, without the program's name
  } cases[] = {
      {{"--length", "0"}, "the white-noise length N must be 11 to 1022, not 0"},
      {{"--length", "-5"}, "the white-noise length N must be 11 to 1022, not -5"},
      {{"--length", "10"}, "the white-noise length N must be 11 to 1022, not 10"},
      {{"--length", "1023"}, "数据长度的值必须小于M序列长度，请输入一个小于1023的数值!"},
      {{"--length", "999999999"}, "数据长度的值必须小于M序列长度，请输入一个小于1023的数值!"},
      {{"--length", "2147483647", "--register", "13"},
       "数据长度的值必须小于M序列长度，请输入一个小于8191的数值!"},
      {{"--start", "-1"}, "the start position p must be 0 to 423, not -1"},
      {{"--start", "424"}, "the start position p must be 0 to 423, not 424"},
      {{"--start", "2147483647"}, "the start position p must be 0 to 423, not 2147483647"},
      {{"--start", "-2147483648"}, "the start position p must be 0 to 423, not -2147483648"},
      // p is a field of every method, though the F-test reads from the start.
      {{"--start", "2", "--method", "ftest", "--length", "1022"},
       "the start position p must be 0 to 1, not 2"},
      {{"--register", "0"}, "the register length n must be 1 to 13, not 0"},
      {{"--register", "14"}, "the register length n must be 1 to 13, not 14"},
      {{"--register", "31", "--length", "999999999"}, "the register length n must be 1 to 13, not 31"},
      {{"--register", "-2147483648"}, "the register length n must be 1 to 13, not -2147483648"},
      {{"--register", "3", "--length", "6"}, "the register length n must be 4 to 13, not 3"},
      {{"--mean", "1e7"}, "the white-noise mean must be -1000000 to 1000000, not 10000000"},
      {{"--mean", "-1e300"}, "the white-noise mean must be -1000000 to 1000000, not -1e+300"},
      {{"--variance", "-0.1"}, "the white-noise variance must be 0 to 1000000, not -0.1"},
      {{"--variance", "-1e-300"}, "the white-noise variance must be 0 to 1000000, not -1e-300"},
      {{"--variance", "1e300"}, "the white-noise variance must be 0 to 1000000, not 1e+300"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    for (const char* form : {"text", "json"}) {
      std::vector<std::string> args = c.args;
      // The std::string on one side makes this compare characters; two bare const char pointers
      // would compare addresses.
      if (form == std::string("json")) args.push_back("--json");
      // Taken anew for each form, so a file touched by the JSON run is not blamed on the text run.
      const gui::testing::FolderContents before = gui::testing::ContentsOf(dir_.path());
      const auto start = std::chrono::steady_clock::now();
      const Outcome r = Run(args);
      // A length such as 2147483647 has to be refused before any signal is allocated or generated;
      // work done in proportion to it would break this limit.
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
      EXPECT_EQ(r.status, 1);
      // Equality with a single newline at the end also rules out a second line, a prefix or a
      // usage text.
      EXPECT_EQ(r.err, std::string(c.message) + "\n");
      if (form == std::string("text")) {
        EXPECT_EQ(r.out, "");
      } else {
        // With --json the refusal appears twice, as plain text on standard error and as a message
        // object on standard output.
        EXPECT_THAT(r.out, HasSubstr("\"message\""));
      }
      EXPECT_EQ(gui::testing::ContentsOf(dir_.path()), before);
    }
  }
}

// These values fail as text, before any range applies: a fraction or exponent for an integer
// field, a number too large for int or double, a decimal comma, a lone sign, and the words nan and
// inf, which C++ number parsers may accept. The wording is left open; only the flag's name and the
// single line are required.
TEST_F(KorvaneFieldsTest, AValueThatIsNotANumberIsOneLineNamingTheFlag) {
  struct Case {
    const char* flag;
    const char* value;
  } cases[] = {
      {"--length", "6x"}, {"--length", "1.5"}, {"--length", ""},        {"--length", "99999999999"},
      {"--start", "0x10"}, {"--start", "+"},   {"--register", "ten"},    {"--register", "2e1"},
      {"--mean", "abc"},   {"--mean", "nan"},  {"--variance", "1,5"},    {"--variance", "inf"},
      {"--variance", "-"}, {"--mean", "1e999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.flag) + " " + c.value);
    const gui::testing::FolderContents before = gui::testing::ContentsOf(dir_.path());
    const Outcome r = Run({c.flag, c.value});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr(c.flag));
    // Counting newlines catches a message that grows to two lines, which the substring check above
    // would let through.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(gui::testing::ContentsOf(dir_.path()), before);
  }
}

// Each set sits on a limit that the refusal test crosses by a little: 11 + 1012 = 1023 uses the
// M-sequence up to its last value, and register 4 gives 15 values, so length 14 leaves 1 as the
// highest start.
TEST_F(KorvaneFieldsTest, TheEndsOfTheRangesRun) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--length", "11", "--start", "1012"},
                                             {"--length", "1022", "--start", "0"},
                                             {"--register", "4", "--length", "14", "--start", "1"},
                                             {"--mean", "-1e6", "--variance", "1e6"},
                                             {"--mean", "1e6", "--variance", "0"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const Outcome r = Run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    // The heading of the estimates shows that the run got as far as its results, which exit status
    // 0 alone would not prove.
    EXPECT_THAT(r.out, HasSubstr("辨识参数："));
  }
}

}  // namespace
}  // namespace sysid::korvane
