/*
 * Drives ConsoleMain and RunConsoleMethod together on string streams, the way a program's main()
 * would chain them. CallMain builds the argument vector, records each directory the run callback
 * receives and returns the status with both captured texts. The fixture moves the process into a
 * temporary directory, and the cases vary SYSID_ENCODING, so the tests change process-wide state
 * and must not run concurrently in one process.
 */
#include "console.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "run_error.h"
#include "testing/temp_dir.h"
#include "text.h"

namespace sysid {
namespace {

using ::sysid::testing::ScopedEnv;
using ::sysid::testing::TempDir;
using ::testing::StartsWith;

constexpr const char* kHelp = "dumarel: 递推最小二乘 (recursive least squares)\n";

// One ConsoleMain call with the command line `args` (program name first),
// recording whether the run was called, where and what it returned.
struct MainCall {
  // Starts at a value that none of the exit paths under test returns.
  int status = -1;
  std::string out, err;
  std::vector<std::filesystem::path> runs;
};

// Takes args by value because argv needs writable char pointers into the strings, and these must
// stay alive until ConsoleMain returns.
MainCall CallMain(std::vector<std::string> args, const ConsoleMethod& method) {
  MainCall call;
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  // A real argv ends in a null pointer that argc does not count, hence args.size() below rather
  // than argv.size().
  argv.push_back(nullptr);
  std::ostringstream out, err;
  call.status = ConsoleMain(
      static_cast<int>(args.size()), argv.data(), kHelp,
      [&](const std::filesystem::path& dir, std::ostream& run_out, std::ostream& run_err) {
        call.runs.push_back(dir);
        return RunConsoleMethod(method, dir, run_out, run_err);
      },
      out, err);
  call.out = out.str();
  call.err = err.str();
  return call;
}

void PrintsResult(const std::filesystem::path&, std::ostream& out) { out << "a1=-1.5\n"; }

// The run in the working directory, restored afterwards.
class ConsoleMainTest : public ::testing::Test {
 protected:
  // The old directory is saved in the initializer list, before the body changes it. The destructor
  // body then restores it before dir_ is destroyed, so the process does not sit in the temporary
  // directory while that goes away.
  ConsoleMainTest() : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir_.path());
  }
  ~ConsoleMainTest() override { std::filesystem::current_path(previous_); }

  // Fixes the encoding so that results do not depend on the environment the tests are started
  // from; single tests override it with their own ScopedEnv.
  ScopedEnv utf8_{"SYSID_ENCODING", "UTF-8"};
  TempDir dir_;
  std::filesystem::path previous_;
};

TEST_F(ConsoleMainTest, HelpIsPrintedInTheEncodingSettingAndNothingRuns) {
  struct Case {
    const char* setting;
    const char* arg;
    std::string expected;
  } cases[] = {
      {"UTF-8", "--help", kHelp},
      {"UTF-8", "-h", kHelp},
      {nullptr, "--help", EncodeText(kHelp, Encoding::kGbk)},  // unset: GBK
      {"latin1", "--help", kHelp},  // a setting that is refused: the help as written
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.setting ? c.setting : "unset") << " " << c.arg);
    ScopedEnv setting("SYSID_ENCODING", c.setting);
    const MainCall call = CallMain({"dumarel", c.arg}, PrintsResult);
    EXPECT_EQ(call.status, 0);
    EXPECT_EQ(call.out, c.expected);
    EXPECT_EQ(call.err, "");
    EXPECT_TRUE(call.runs.empty());
  }
}

TEST_F(ConsoleMainTest, AnyOtherArgumentIsRefusedWithStatusTwo) {
  // The full path in the program name checks that messages keep only its last component. In the
  // last case "-x" comes first, so the later "--help" does not count: ConsoleMain looks at the
  // first argument alone.
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {"/usr/local/bin/dumarel", "m.txt"},
           {"/usr/local/bin/dumarel", "--verbose"},
           {"/usr/local/bin/dumarel", "-x", "--help"}}) {
    SCOPED_TRACE(args[1]);
    const MainCall call = CallMain(args, PrintsResult);
    EXPECT_EQ(call.status, 2);
    EXPECT_EQ(call.out, "");
    EXPECT_EQ(call.err, "dumarel: takes no arguments (see dumarel --help)\n");
    EXPECT_TRUE(call.runs.empty());
  }
}

TEST_F(ConsoleMainTest, WithoutArgumentsTheMethodRunsInTheWorkingDirectory) {
  const MainCall call = CallMain({"dumarel"}, PrintsResult);
  EXPECT_EQ(call.status, 0);
  EXPECT_EQ(call.out, "a1=-1.5\n");
  EXPECT_EQ(call.err, "");
  ASSERT_EQ(call.runs.size(), 1u);
  // Compares the directories themselves, since the same one may be spelled differently, for
  // instance through a symbolic link.
  EXPECT_TRUE(std::filesystem::equivalent(call.runs[0], dir_.path()));
}

// What the method printed before it failed stays; the failure is one line on
// standard error, in the encoding setting, and exit status 1.
TEST_F(ConsoleMainTest, RunErrorBecomesOneLineAndStatusOne) {
  const auto fails = [](const std::filesystem::path&, std::ostream& out) {
    out << "a1=-1.5\n";
    throw RunError("递推结果.txt: cannot create the file");
  };
  struct Case {
    const char* setting;
    Encoding encoding;
  } cases[] = {{"UTF-8", Encoding::kUtf8}, {nullptr, Encoding::kGbk}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "unset");
    ScopedEnv setting("SYSID_ENCODING", c.setting);
    const MainCall call = CallMain({"dumarel"}, fails);
    EXPECT_EQ(call.status, 1);
    // This text is plain ASCII, which has the same bytes in UTF-8 and GBK, so one expectation
    // serves both cases.
    EXPECT_EQ(call.out, "a1=-1.5\n");
    EXPECT_EQ(call.err, EncodeText("递推结果.txt: cannot create the file\n", c.encoding));
  }
}

// An encoding setting that is refused fails the run before the method writes
// anything.
TEST_F(ConsoleMainTest, UnknownEncodingSettingFailsBeforeTheMethod) {
  ScopedEnv setting("SYSID_ENCODING", "latin1");
  const MainCall call = CallMain({"dumarel"}, PrintsResult);
  EXPECT_EQ(call.status, 1);
  EXPECT_EQ(call.out, "");
  EXPECT_THAT(call.err, StartsWith("SYSID_ENCODING=latin1"));
  // The first newline is also the last character, which proves the message is exactly one line.
  EXPECT_EQ(call.err.find('\n'), call.err.size() - 1);
}

}  // namespace
}  // namespace sysid
