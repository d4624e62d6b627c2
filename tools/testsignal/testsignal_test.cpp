#include "testsignal.h"

#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "test_signals.h"
#include "testing/temp_dir.h"

namespace sysid {
namespace {

using ::sysid::testing::ReadFile;
using ::sysid::testing::ScopedEnv;
using ::sysid::testing::TempDir;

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
      {{"noise", "x.txt", "--length", "ten"}, 2, "--length takes a whole number, not \"ten\""},
      {{"noise", "x.txt", "--variance", "-1"}, 2, "--variance must not be negative"},
      {{"noise", "x.txt", "--register", "3"}, 2, "unknown option \"--register\" for noise"},
      {{"mseq", "x.txt", "--register", "14"}, 1, "register length must be 1 to 13"},
      {{"mseq", "no-such-dir/x.txt"}, 1, "cannot open the file :x.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TempDir dir;
    const Result r = RunTool(dir, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_THAT(r.err, ::testing::HasSubstr(c.message));
    EXPECT_FALSE(std::filesystem::exists(dir / "x.txt"));
  }
}

TEST(TestSignal, HelpExplainsBothCommands) {
  TempDir dir;
  const Result r = RunTool(dir, {"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_THAT(r.out, ::testing::HasSubstr("testsignal noise FILE"));
  EXPECT_THAT(r.out, ::testing::HasSubstr("testsignal mseq FILE"));
}

}  // namespace
}  // namespace sysid
