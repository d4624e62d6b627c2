#include "brevane.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "signal_generators.h"
#include "testing/temp_dir.h"

namespace sysid::brevane {
namespace {

using ::sysid::testing::ReadFile;
using ::sysid::testing::ScopedEnv;
using ::sysid::testing::SignalText;
using ::sysid::testing::SplitLines;
using ::sysid::testing::TempDir;
using ::sysid::testing::WriteFile;

// The last window step, 899, reads up to sample 901, so no fewer samples would do.
constexpr std::size_t kSamples = 902;

std::vector<double> MSequence() {
  const std::vector<int> values = MSequenceValues(10);
  return {values.begin(), values.end()};
}

// 300 samples before the change, 602 after it, whatever the inputs.
std::string TrueParameterText() {
  std::string text;
  for (std::size_t k = 0; k < kSamples; ++k) text += k < 300 ? "0.8  0.5  \n" : "0.6  0.3  \n";
  return text;
}

// Both estimates lie within 1 percent of (0.6, 0.3).
bool WithinOnePercent(const std::string& window_line) {
  double a, b;
  // A tab in the format matches any white space, so the batch line with its double spaces would
  // parse too. A line without two numbers counts as outside.
  if (std::sscanf(window_line.c_str(), "%lf\t%lf", &a, &b) != 2) return false;
  // The bounds are relative to each value: a must lie between 0.594 and 0.606, b between 0.297 and
  // 0.303.
  return std::fabs(a - 0.6) / 0.6 < 0.01 && std::fabs(b - 0.3) / 0.3 < 0.01;
}

// Turns a window line of the file into its console form: "0.8\t0.5\t" becomes "0.80.5".
std::string WithoutTabs(std::string text) {
  std::erase(text, '\t');
  return text;
}

class BrevaneTest : public ::testing::Test {
 protected:
  void WriteInputs(const std::vector<double>& u, const std::vector<double>& v) {
    WriteFile(dir_ / "M序列.txt", SignalText(u));
    WriteFile(dir_ / "Gauss2.txt", SignalText(v));
  }
  // Both streams are emptied first, so a test that loops over cases sees the text of its latest
  // run only.
  int Run() {
    out_.str("");
    err_.str("");
    return RunBrevane(dir_.path(), out_, err_);
  }
  std::vector<std::string> Console() const { return SplitLines(out_.str()); }
  std::vector<std::string> Estimates() const { return SplitLines(ReadFile(dir_ / "mdata.txt")); }

  // Needed for the input name as WriteInputs spells it; the last test shows that another encoding
  // applies by default.
  ScopedEnv utf8_{"SYSID_ENCODING", "UTF-8"};
  TempDir dir_;
  std::ostringstream out_, err_;
};

// Without noise, a window that lies wholly on one side of the change gives that side's parameters
// exactly to the printed digits. Step 297 covers samples 100 to 299, the last window before the
// change; step 497 covers 300 to 499, the first one wholly after it. In between, the windows mix
// both parameter sets.
TEST_F(BrevaneTest, NoiseFreeWindowHoldsOneParameterSetAtATime) {
  WriteInputs(MSequence(), std::vector<double>(kSamples, 0.0));
  ASSERT_EQ(Run(), 0) << err_.str();
  EXPECT_EQ(err_.str(), "");

  const std::vector<std::string> estimates = Estimates();
  // Guards the fixed indices up to 98 below.
  ASSERT_GE(estimates.size(), 100u);
  EXPECT_EQ(estimates[0], "0.8  0.5  ");  // the batch estimate over samples 2 .. 201
  // Steps 200 .. 297: the window holds only samples from before the change.
  for (std::size_t line = 1; line <= 98; ++line) {
    ASSERT_EQ(estimates[line], "0.8\t0.5\t") << "step " << line + 199;
  }
  // The loop leaves at the first step within 1 percent, step 497 at the latest.
  const int last_step = static_cast<int>(estimates.size()) - 1 + 199;
  // A later stop would mean that old samples were still in the window or that the rule was missed.
  EXPECT_LE(last_step, 497);
  EXPECT_TRUE(WithinOnePercent(estimates.back())) << estimates.back();
  // The line before the last must still be outside, or the loop should have ended one step
  // earlier.
  EXPECT_FALSE(WithinOnePercent(estimates[estimates.size() - 2]));

  // The console shows the same numbers; the window lines without separators.
  const std::vector<std::string> console = Console();
  // The extra console line is the closing number, the stop step less 400: a stop at step 497
  // prints 97.
  ASSERT_EQ(console.size(), estimates.size() + 1);
  EXPECT_EQ(console[0], estimates[0]);
  for (std::size_t line = 1; line < estimates.size(); ++line) {
    ASSERT_EQ(console[line], WithoutTabs(estimates[line])) << "line " << line;
  }
  EXPECT_EQ(console.back(), std::to_string(last_step - 400));
  EXPECT_LE(std::stoi(console.back()), 97);
  EXPECT_EQ(out_.str().back(), '\n');

  EXPECT_EQ(ReadFile(dir_ / "tdata.txt"), TrueParameterText());
}

TEST_F(BrevaneTest, RuleThatNeverFiresRunsAllSevenHundredSteps) {
  struct Case {
    const char* name;
    std::vector<double> u, v;
    std::vector<std::string> first_lines;  // console, before the window lines
  } cases[] = {
      // All-zero records make the batch matrix singular; the run goes on
      // with the matrix as the inversion left it.
      {"singular batch matrix",
       std::vector<double>(kSamples, 0.0),
       std::vector<double>(kSamples, 0.0),
       {"err**not inv", "0  0  "}},
      {"noise that keeps the estimates off", MSequence(), WhiteNoiseValues(kSamples, 0, 0.05), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteInputs(c.u, c.v);
    ASSERT_EQ(Run(), 0) << err_.str();
    const std::vector<std::string> estimates = Estimates();
    // One batch line and the 700 window steps 200 to 899.
    EXPECT_EQ(estimates.size(), 701u);
    const std::vector<std::string> console = Console();
    // The singular case prints its message before the batch line, 2 + 700 + 1 = 703 lines. The
    // noisy case lists no first lines but still prints the batch line, hence the minimum of 1 and
    // 702 lines.
    ASSERT_EQ(console.size(), std::max<std::size_t>(c.first_lines.size(), 1) + 700 + 1);
    for (std::size_t i = 0; i < c.first_lines.size(); ++i) EXPECT_EQ(console[i], c.first_lines[i]);
    // When the steps run out the counter stands at 900, one past the last step, and 900 - 400 =
    // 500.
    EXPECT_EQ(console.back(), "500");
    EXPECT_EQ(ReadFile(dir_ / "tdata.txt"), TrueParameterText());
  }
}

TEST_F(BrevaneTest, EachStepEstimatesFromTheLastTwoHundredSamples) {
  // After step k the window covers samples k - 197 .. k + 2: the estimate is
  // the least-squares fit to just those samples of the plant.
  const std::vector<double> u = MSequence();
  // The same noise as in the test above, where the rule never fires, so that all steps up to 899
  // have a line to compare.
  const std::vector<double> v = WhiteNoiseValues(kSamples, 0, 0.05);
  WriteInputs(u, v);
  ASSERT_EQ(Run(), 0) << err_.str();
  const std::vector<std::string> estimates = Estimates();
  ASSERT_EQ(estimates.size(), 701u);

  std::vector<double> y(kSamples);
  y[0] = v[0];
  for (std::size_t k = 1; k < kSamples; ++k) {
    y[k] = k < 300 ? -0.8 * y[k - 1] + 0.5 * u[k - 1] + v[k] : -0.6 * y[k - 1] + 0.3 * u[k - 1] + v[k];
  }
  // The first two steps, a mixed window and the last step. Step 450 covers samples 253 to 452, 47
  // from before the change and 153 from after it; step 899 ends at sample 901, the last there is.
  for (int step : {200, 201, 450, 899}) {
    SCOPED_TRACE(step);
    // Normal equations of the samples t in the window, regressor (-y(t-1), u(t-1)).
    double s00 = 0, s01 = 0, s11 = 0, c0 = 0, c1 = 0;
    for (int t = step - 197; t <= step + 2; ++t) {
      const double p0 = -y[t - 1], p1 = u[t - 1];
      s00 += p0 * p0;
      s01 += p0 * p1;
      s11 += p1 * p1;
      c0 += p0 * y[t];
      c1 += p1 * y[t];
    }
    // The 2-by-2 system is solved by Cramer's rule, independently of the recursive updates under
    // test.
    const double det = s00 * s11 - s01 * s01;
    const double a = (s11 * c0 - s01 * c1) / det;
    const double b = (s00 * c1 - s01 * c0) / det;
    double printed_a, printed_b;
    ASSERT_EQ(std::sscanf(estimates[step - 199].c_str(), "%lf\t%lf", &printed_a, &printed_b), 2);
    // Rounding to six significant digits shifts a value by at most 5e-6 of itself, so this bound
    // leaves room for little else.
    EXPECT_NEAR(printed_a, a, 1e-5 * std::fabs(a));  // six significant digits
    EXPECT_NEAR(printed_b, b, 1e-5 * std::fabs(b));
  }
}

// Records the text that had reached the stream at each flush.
class FlushLog : public std::stringbuf {
 public:
  std::vector<std::string> flushed;

 protected:
  // A flush of the stream that owns this buffer ends up here. The whole text so far is copied, not
  // just the new part, and 0 reports success; -1 would set the stream's badbit.
  int sync() override {
    flushed.push_back(str());
    return 0;
  }
};

TEST_F(BrevaneTest, EveryConsoleLineIsFlushed) {
  WriteInputs(MSequence(), std::vector<double>(kSamples, 0.0));
  FlushLog log;
  std::ostream out(&log);
  ASSERT_EQ(RunBrevane(dir_.path(), out, err_), 0) << err_.str();
  const std::size_t lines = SplitLines(log.str()).size();
  // Further flushes after the last line are allowed; only the first one per line is checked.
  ASSERT_GE(log.flushed.size(), lines);
  for (std::size_t i = 0; i < lines; ++i) {
    // Flush i must come right after line i is complete: a late flush would show too many lines,
    // and one before the line end would fail the check on the last character.
    EXPECT_EQ(SplitLines(log.flushed[i]).size(), i + 1);
    EXPECT_EQ(log.flushed[i].back(), '\n');
  }
}

TEST_F(BrevaneTest, BadInputOrOutputLeavesTheLastResultsUntouched) {
  struct Case {
    const char* file;
    std::string contents;  // "" removes the file
    bool block = false;    // a directory stands where the file is to be written
    const char* message;
  } cases[] = {
      {"M序列.txt", "", false, "M序列.txt: cannot open the file\n"},
      {"Gauss2.txt", SignalText(std::vector<double>(901, 0.0)), false,
       "Gauss2.txt: holds 901 numbers, 902 are needed\n"},
      {"Gauss2.txt", "0.1 0,2\n", false, "Gauss2.txt: line 1: \"0,2\" is not a number\n"},
      {"tdata.txt", "", true, "tdata.txt: cannot create the file\n"},
      {"mdata.txt", "", true, "mdata.txt: cannot create the file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    WriteInputs(MSequence(), WhiteNoiseValues(kSamples, 0, 0.01));
    // Both results are put in place anew for each case, and remove_all also clears a directory
    // left by the case before.
    for (const char* result : {"tdata.txt", "mdata.txt"}) {
      std::filesystem::remove_all(dir_ / result);
      WriteFile(dir_ / result, "the last good run\n");
    }
    // For a blocked output this removes the result just written, so that a directory can take its
    // name.
    std::filesystem::remove(dir_ / c.file);
    if (c.block) {
      std::filesystem::create_directory(dir_ / c.file);
    } else if (!c.contents.empty()) {
      WriteFile(dir_ / c.file, c.contents);
    }
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(err_.str(), c.message);
    // The console stays empty even when only an output file fails, so nothing may be printed
    // before both files could be created.
    EXPECT_EQ(out_.str(), "");
    // In a blocked case one of the two names is a directory, so the old texts are not compared.
    if (!c.block) {
      EXPECT_EQ(ReadFile(dir_ / "tdata.txt"), "the last good run\n");
      EXPECT_EQ(ReadFile(dir_ / "mdata.txt"), "the last good run\n");
    }
  }
}

TEST_F(BrevaneTest, InputNameIsGbkByDefault) {
  ScopedEnv gbk("SYSID_ENCODING", nullptr);
  // The name is given as raw bytes, so the encoding of this source file has no effect on it.
  WriteFile(dir_ / "M\xD0\xF2\xC1\xD0.txt", SignalText(MSequence()));
  WriteFile(dir_ / "Gauss2.txt", SignalText(std::vector<double>(kSamples, 0.0)));
  EXPECT_EQ(Run(), 0) << err_.str();
}

}  // namespace
}  // namespace sysid::brevane
