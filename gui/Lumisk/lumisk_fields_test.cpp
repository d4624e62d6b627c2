// `lumisk` without a window, with every field out of its range or not a
// number: one line on standard error that names the field and its range,
// exit status 1, and the files of the presses before untouched.

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lumisk_cli.h"
#include "testing/folder_contents.h"
#include "testing/temp_dir.h"

namespace sysid::lumisk {
namespace {

using ::sysid::testing::ScopedEnv;
using ::sysid::testing::TempDir;
using ::testing::HasSubstr;

// What one in-process call of RunLumisk gave back. The two streams are kept apart, so a test can
// require the message on `err` and nothing at all on `out`.
struct Outcome {
  int status;
  std::string out, err;
};

// Each test gets a new fixture, so it starts from a folder of its own in which SetUp has already
// pressed both signal buttons. With the default fields that leaves 600 white-noise numbers and an
// M sequence of 1023, the figures the cases below count with.
class LumiskFieldsTest : public ::testing::Test {
 protected:
  // Both signal files of the default fields, as an earlier press left them.
  void SetUp() override { ASSERT_EQ(Run({"--noise", "--mseq"}).status, 0); }
  // Calls in one test share `dir_`, so a press that succeeds changes what the next call finds
  // there.
  Outcome Run(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = RunLumisk(args, dir_.path(), out, err);
    return {status, out.str(), err.str()};
  }

  // The expected messages hold Chinese text and are compared byte for byte, so the encoding is
  // fixed here. As a member it is set before SetUp makes its first run.
  ScopedEnv utf8_{"SYSID_ENCODING", "UTF-8"};
  TempDir dir_;
};

// Some cases depend on sums. Start 424 with the default length needs 424 + 600 = 1024 numbers, one
// more than the sequence has. Register 11 gives 2^11 - 1 = 2047, so start 500 passes the field
// check, and the run stops only at the file: 1100 needed, 1023 held. Length 700 likewise fits the
// sequence but not the 600 numbers of noise on disk.
TEST_F(LumiskFieldsTest, AValueOutOfItsRangeIsOneLineExitOneAndNothingWritten) {
  struct Case {
    std::vector<std::string> args;
    // The whole line without its line break. A number appears as it was parsed, not as it was
    // typed: 2e6 comes back as 2000000.
    const char* message;
  } cases[] = {
      {{"--noise", "--length", "0"}, "the white-noise length N must be 11 to 8191, not 0"},
      {{"--noise", "--length", "-5"}, "the white-noise length N must be 11 to 8191, not -5"},
      {{"--noise", "--length", "10"}, "the white-noise length N must be 11 to 8191, not 10"},
      {{"--noise", "--length", "8192"}, "the white-noise length N must be 11 to 8191, not 8192"},
      {{"--noise", "--length", "999999999"},
       "the white-noise length N must be 11 to 8191, not 999999999"},
      {{"--noise", "--variance", "-0.1"}, "the white-noise variance must be 0 to 1000000, not -0.1"},
      {{"--noise", "--variance", "2e6"},
       "the white-noise variance must be 0 to 1000000, not 2000000"},
      {{"--noise", "--mean", "-1e7"}, "the white-noise mean must be -1000000 to 1000000, not -10000000"},
      {{"--run", "--length", "10"}, "the white-noise length N must be 11 to 8191, not 10"},
      {{"--run", "--length", "-2147483648"}, "the white-noise length N must be 11 to 8191, not -2147483648"},
      {{"--run", "--length", "999999999"}, "所取M序列长度小于白噪声长度，请重新输入!"},
      {{"--run", "--start", "-1"}, "the start position p must not be negative, not -1"},
      {{"--run", "--start", "424"}, "所取M序列长度小于白噪声长度，请重新输入!"},
      {{"--run", "--start", "2147483647"}, "所取M序列长度小于白噪声长度，请重新输入!"},
      // Every field is checked before the first button runs, the ones no
      // button given uses too.
      {{"--mseq", "--length", "11", "--run", "--length", "10"},
       "the white-noise length N must be 11 to 8191, not 10"},
      {{"--mseq", "--run", "--start", "424"}, "所取M序列长度小于白噪声长度，请重新输入!"},
      {{"--noise", "--mseq", "--register", "14"}, "the register length n must be 1 to 13, not 14"},
      {{"--noise", "--register", "0"}, "the register length n must be 1 to 13, not 0"},
      {{"--mseq", "--length", "8192"}, "the white-noise length N must be 11 to 8191, not 8192"},
      {{"--mseq", "--variance", "-1"}, "the white-noise variance must be 0 to 1000000, not -1"},
      {{"--mseq", "--start", "-1"}, "the start position p must not be negative, not -1"},
      // The run does not go on with a file written for another length.
      {{"--run", "--length", "700"},
       "WhiteNoise2.txt: holds 600 numbers, 700 are needed; write it again for these fields"},
      {{"--run", "--register", "11", "--start", "500"},
       "MSerials.txt: holds 1023 numbers, 1100 are needed; write it again for these fields"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Taken anew for each case, so a case that does change the folder fails alone and does not
    // drag the later ones with it.
    const gui::testing::FolderContents before = gui::testing::ContentsOf(dir_.path());
    // The time limit catches a value that is used before it is checked: a length of 999999999
    // would show as a slow run even if the message were right in the end.
    const auto start = std::chrono::steady_clock::now();
    const Outcome r = Run(c.args);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string(c.message) + "\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(gui::testing::ContentsOf(dir_.path()), before);
  }
}

// The length given here is out of range as well, so these cases also fix the order of the checks:
// the register length is the one reported. The message repeats `n` as text, so the values must be
// written the way an int prints.
TEST_F(LumiskFieldsTest, ARegisterLengthWithoutASequenceWritesNothing) {
  // n = 31 with that N once ran for half a minute before it said anything.
  for (const char* n : {"0", "14", "31", "104", "-1"}) {
    SCOPED_TRACE(n);
    const gui::testing::FolderContents before = gui::testing::ContentsOf(dir_.path());
    const auto start = std::chrono::steady_clock::now();
    const Outcome r = Run({"--mseq", "--register", n, "--length", "999999999", "--run"});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string("the register length n must be 1 to 13, not ") + n + "\n");
    EXPECT_EQ(gui::testing::ContentsOf(dir_.path()), before);
  }
}

// Text that does not parse is reported by flag, not by field and range. 99999999999 belongs here
// because it does not fit a 32-bit int, while 999999999 does and gets the range message. "nan" and
// "inf" are listed because the usual floating-point parsers accept them.
TEST_F(LumiskFieldsTest, AValueThatIsNotANumberIsOneLineNamingTheFlag) {
  struct Case {
    const char* flag;
    const char* value;
  } cases[] = {
      {"--length", "6x"},    {"--length", "1.5"}, {"--length", ""},      {"--length", "99999999999"},
      {"--start", "0x10"},   {"--start", "+"},    {"--register", "ten"}, {"--mean", "abc"},
      {"--mean", "nan"},     {"--variance", "1,5"}, {"--variance", "inf"}, {"--variance", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.flag) + " " + c.value);
    const gui::testing::FolderContents before = gui::testing::ContentsOf(dir_.path());
    const Outcome r = Run({"--noise", c.flag, c.value});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr(c.flag));
    // Only the flag and the single line break are fixed, so the wording of these messages may
    // change without touching this test.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(gui::testing::ContentsOf(dir_.path()), before);
  }
}

// The accepted side of the limits refused above. Start 423 with 600 numbers ends exactly at 1023,
// and register 13 gives 2^13 - 1 = 8191, which length 8191 uses up from start 0. The cases share
// one folder, so those with --run write both files again first; otherwise a run would meet files
// of the previous case's length.
TEST_F(LumiskFieldsTest, TheEndsOfTheRangesRun) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--noise", "--mseq", "--run", "--length", "11", "--start", "0"},
           {"--noise", "--mseq", "--run", "--length", "8191", "--register", "13", "--start", "0"},
           {"--noise", "--mseq", "--run", "--length", "600", "--start", "423"},
           {"--noise", "--mean", "-1e6", "--variance", "1e6"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const Outcome r = Run(args);
    EXPECT_EQ(r.status, 0) << r.err;
  }
}

}  // namespace
}  // namespace sysid::lumisk
