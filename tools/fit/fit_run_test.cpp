// sysid-fit as installed programs run it: the built binary on the shipped
// record and on the two signal files of a program's demonstration folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using sysid::testing::ReadFile;
using sysid::testing::ShellQuoted;
using sysid::testing::TempDir;

// Runs a shell command line, its output into `log`; the exit status.
int Shell(const std::string& command, const fs::path& log) {
  // The command must come quoted already. The log path goes between plain single quotes here, so
  // it must hold none itself. In a line of the form "cd X && program" the redirection covers only
  // the program, the last command.
  const int status = std::system((command + " >'" + log.string() + "' 2>&1").c_str());
  // A program ended by a signal has no exit status; -1 makes it differ from the 0 the tests ask
  // for.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}


TEST(FitRun, TheShippedRecordIsWhatItsScriptMakes) {
  TempDir dir;
  ASSERT_EQ(Shell(ShellQuoted(SYSID_FIT_DATA_DIR "/make-data") + " " + ShellQuoted(SYSID_TESTSIGNAL_EXE) + " " +
                      ShellQuoted(dir / "garvent.txt"),
                  dir / "log"),
            0)
      << ReadFile(dir / "log");
  // The whole text is compared, so a change in the script, the signal program or the number format
  // shows up as a difference from the shipped record.
  EXPECT_EQ(ReadFile(dir / "garvent.txt"), ReadFile(SYSID_FIT_DATA_DIR "/garvent.txt"));
}

TEST(FitRun, FitsTheShippedRecordWithFiguresAndPage) {
  TempDir dir;
  const fs::path out = dir / "garvent-fit";
  // No --out is given, so the result folder takes its name from the record, garvent.txt to
  // garvent-fit, in the current folder. The cd keeps it inside the temporary folder.
  ASSERT_EQ(Shell("cd " + ShellQuoted(dir.path()) + " && " + ShellQuoted(SYSID_FIT_EXE) + " " +
                      ShellQuoted(SYSID_FIT_DATA_DIR "/garvent.txt") + " --method els --nc 2",
                  dir / "log"),
            0)
      << ReadFile(dir / "log");
  const std::string printed = ReadFile(dir / "log");
  EXPECT_NE(printed.find("ARMAX(2, 2, 2) by one-shot extended least squares"), std::string::npos) << printed;
  EXPECT_NE(printed.find("Residuals  white"), std::string::npos) << printed;
  const std::string page = ReadFile(out / "fit.html");
  // Without built figures the run must still succeed, and the page must say that there are none.
  if (SYSID_FIGURES_BUILT) {
    for (const char* figure : {"fit-compare", "fit-residuals", "fit-step", "fit-bode-magnitude", "fit-bode-phase"}) {
      EXPECT_TRUE(fs::is_regular_file(out / "figures" / (std::string(figure) + ".png"))) << figure;
      EXPECT_NE(page.find(std::string("figures/") + figure + ".png"), std::string::npos) << figure;
    }
  } else {
    EXPECT_NE(page.find("No figures"), std::string::npos);
  }
}

TEST(FitRun, FitsTheTwoSignalFilesOfADemonstrationFolder) {
  TempDir dir;
  const fs::path demo = fs::path(SYSID_TEST_DEMO) / "Dumarel";
  // Input and output come from separate files here; ARX orders of one keep the model small.
  ASSERT_EQ(Shell(ShellQuoted(SYSID_FIT_EXE) + " --input-file " + ShellQuoted(demo / "m.txt") + " --output-file " +
                      ShellQuoted(demo / "whitenoise.txt") + " --na 1 --nb 1 --no-figures --out " + ShellQuoted(dir / "out"),
                  dir / "log"),
            0)
      << ReadFile(dir / "log");
  const std::string json = ReadFile(dir / "out" / "fit.json");
  EXPECT_NE(json.find("\"samples\": 1000"), std::string::npos) << json;
  EXPECT_NE(ReadFile(dir / "log").find("No figures: --no-figures."), std::string::npos);
}

}  // namespace
