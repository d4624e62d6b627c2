/*
 * Checks Corvath at two levels: whole runs in a temporary folder, and the plant simulation, order
 * recursion and F statistic called directly. The fixture writes the two input files, runs the
 * program into string streams and leaves z.txt and shuchu.txt to be read back. Noise-free data pin
 * the estimates to the plant, a direct least-squares solution checks the recursion at orders 1 to
 * 6, and number skeletons pin the printed spacing. Failing runs must leave earlier results and the
 * console untouched.
 */
#include "corvath.h"

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "matrix.h"
#include "signal_generators.h"
#include "testing/printed_numbers.h"
#include "testing/temp_dir.h"
#include "text.h"

namespace sysid::corvath {
namespace {

using ::sysid::testing::NumberSkeleton;
using ::sysid::testing::PrintedNumbers;
using ::sysid::testing::ReadFile;
using ::sysid::testing::ScopedEnv;
using ::sysid::testing::SignalText;
using ::sysid::testing::TempDir;
using ::sysid::testing::WriteFile;

// The plant in the model's order (a1, b1, ..., a5, b5).
const std::vector<double> kPlant = {-1.185, 1.08, 0.814, -0.745, -0.518,
                                    0.475,  0.349, -0.253, -0.117, 0.123};

// `format` (holding one "%d") for the indices 0 .. count-1.
std::string Entries(const char* format, int count) {
  // The index is the one conversion that snprintf fills in; a "#" in the format passes through as
  // it is, ready to be compared with a number skeleton.
  std::string text;
  char line[64];
  for (int i = 0; i < count; ++i) {
    std::snprintf(line, sizeof line, format, i);
    text += line;
  }
  return text;
}

// Variance 0 bypasses the generator and gives exact zeros, which the noise-free and singular cases
// depend on.
std::vector<double> Noise(double variance) {
  return variance > 0 ? WhiteNoiseValues(kCorvathSamples, 0, variance)
                      : std::vector<double>(kCorvathSamples, 0.0);
}

// One period of the register-length-8 M-sequence: 255 values.
std::vector<double> OnePeriod() {
  // The sequence comes as integers; the iterator pair converts them to double while copying.
  const std::vector<int> m = MSequenceValues(8);
  return {m.begin(), m.end()};
}

// The fixture sets UTF-8 so that the Chinese heading in the report can be compared with the
// literals in this source. A test that wants another encoding overrides the setting in its own
// scope.
class CorvathTest : public ::testing::Test {
 protected:
  void WriteInputs(const std::vector<double>& u, const std::vector<double>& v) {
    WriteFile(dir_ / "mxulie1.txt", SignalText(u));
    WriteFile(dir_ / "baizaosheng1.txt", SignalText(v));
  }
  // Emptying both streams first lets a test run the program more than once and compare the text of
  // a single run.
  int Run() {
    out_.str("");
    err_.str("");
    return RunCorvath(dir_.path(), out_, err_);
  }

  ScopedEnv utf8_{"SYSID_ENCODING", "UTF-8"};
  TempDir dir_;
  std::ostringstream out_, err_;
};

// An input of 1e-12 leaves every normal matrix far below 2^-53 but not zero:
// only an exact zero is singular here.
TEST_F(CorvathTest, NoiseFreeFifthOrderModelIsThePlant) {
  // With no noise the plant is linear in u, so y shrinks by the same factor and the expected
  // parameters stay the same at both scales.
  for (double scale : {1.0, 1e-12}) {
    SCOPED_TRACE(scale);
    std::vector<double> u = OnePeriod();
    for (double& value : u) value *= scale;
    WriteInputs(u, Noise(0.0));
    ASSERT_EQ(Run(), 0) << err_.str();
    EXPECT_EQ(err_.str(), "");
    EXPECT_THAT(out_.str(), ::testing::Not(::testing::HasSubstr("err**not inv")));

    const std::string report = ReadFile(dir_ / "shuchu.txt");
    const std::string heading = "f检验的参数输出结果如下：  \n ";
    ASSERT_NE(report.find(heading), std::string::npos);
    // Cutting the report at the heading leaves just the ten closing numbers, so the size check
    // also shows that nothing else is printed after them.
    const std::vector<double> g5 = PrintedNumbers(report.substr(report.find(heading)));
    ASSERT_EQ(g5.size(), kPlant.size());
    for (std::size_t i = 0; i < kPlant.size(); ++i) EXPECT_NEAR(g5[i], kPlant[i], 1e-6) << i;

    EXPECT_THAT(out_.str(), ::testing::HasSubstr("v5=0.000000 t5="));
    // The loss of order 5 is nearly zero and is the divisor of the F statistic, so t5 has to be
    // huge. The offset 3 skips the characters "t5=".
    const std::size_t t5 = out_.str().find("t5=");
    EXPECT_GT(std::stod(out_.str().substr(t5 + 3)), 1e6);

    // z.txt: 620 outputs, two blanks after each, no line end anywhere.
    std::string outputs;
    // Comparing the whole skeleton, not a part of it, is what rules out a line end or a missing
    // value.
    for (int k = 0; k < kCorvathSamples; ++k) outputs += "#  ";
    EXPECT_EQ(NumberSkeleton(ReadFile(dir_ / "z.txt")), outputs);
  }
}

TEST_F(CorvathTest, OnePeriodOfInputIsContinuedWithPeriod255) {
  std::vector<double> u = OnePeriod();
  WriteInputs(u, Noise(0.1));
  ASSERT_EQ(Run(), 0) << err_.str();
  // The results are copied here because the second run clears the stream and overwrites both
  // files.
  const std::string console = out_.str();
  const std::string output = ReadFile(dir_ / "z.txt");
  const std::string report = ReadFile(dir_ / "shuchu.txt");

  // The loop reads values it has itself appended: k = 255 takes u[0], and k = 510 takes u[255],
  // which is u[0] again. The second run thus gets the full 620 numbers from the file, and equal
  // results show that the program continued the short file in the same way.
  for (std::size_t k = u.size(); k < kCorvathSamples; ++k) u.push_back(u[k - 255]);
  WriteInputs(u, Noise(0.1));
  ASSERT_EQ(Run(), 0) << err_.str();
  EXPECT_EQ(out_.str(), console);
  EXPECT_EQ(ReadFile(dir_ / "z.txt"), output);
  EXPECT_EQ(ReadFile(dir_ / "shuchu.txt"), report);
}

// y(0) = v(0), and every earlier sample counts as 0.
TEST(CorvathPlantTest, StartsFromTheFirstNoiseSample) {
  std::vector<double> v(kCorvathSamples, 0.0);
  v[0] = 2.0;
  // With zero input and no later noise, y(1) is -a1 y(0), and a1 = -1.185 makes that 1.185 * 2.
  const std::vector<double> y = SimulateCorvathPlant(std::vector<double>(kCorvathSamples, 0.0), v);
  EXPECT_EQ(y[0], 2.0);
  EXPECT_EQ(y[1], 1.185 * 2.0);
}

// The recursion reaches order n by building on order n - 1, so an error made at a low order would
// carry upwards. Solving the normal equations from scratch at each order shows where the two first
// part.
TEST(OrderRecursionTest, AgreesWithDirectLeastSquaresAtEveryOrder) {
  std::vector<double> u = OnePeriod();
  for (std::size_t k = u.size(); k < kCorvathSamples; ++k) u.push_back(u[k - 255]);
  const std::vector<double> y = SimulateCorvathPlant(u, Noise(0.5));

  OrderRecursion fit(y, u, SingularReport{});
  for (int n = 1; n <= kCorvathHighestOrder; ++n) {
    SCOPED_TRACE(n);
    // The constructor already leaves the fit at order 1, so raising starts with n = 2.
    if (n > 1) fit.RaiseOrder();
    ASSERT_EQ(fit.order(), n);
    // g = (H^T H)^-1 H^T Y on the same regression, built afresh.
    const int c = 2 * n;
    // Both matrices are row-major: h has one row per target and c columns, and h_t is its
    // transpose.
    std::vector<double> h(kCorvathTargets * c), h_t(c * kCorvathTargets), target(kCorvathTargets);
    for (int i = 0; i < kCorvathTargets; ++i) {
      // The first target is y[11] at every order, so the losses of different orders rest on the
      // same 600 samples. The longest lag, 6, then reaches back to y[5].
      const int t = i + 11;
      target[i] = y[t];
      for (int lag = 1; lag <= n; ++lag) {
        // Columns alternate as the parameters do. For i = 0, lag 2 puts -y[9] in column 2 and u[9]
        // in column 3.
        h[i * c + 2 * (lag - 1)] = -y[t - lag];
        h[i * c + 2 * (lag - 1) + 1] = u[t - lag];
      }
      for (int j = 0; j < c; ++j) h_t[j * kCorvathTargets + i] = h[i * c + j];
    }
    std::vector<double> normal(c * c), right(c), g(c);
    matmul(h_t.data(), h.data(), c, kCorvathTargets, c, normal.data());
    matmul(h_t.data(), target.data(), c, kCorvathTargets, 1, right.data());
    // matinv works in place: from here on normal holds the inverse, which the next product needs.
    ASSERT_EQ(matinv(normal.data(), c, SingularityTest::kNegligiblePivot), 1);
    matmul(normal.data(), right.data(), c, c, 1, g.data());

    ASSERT_EQ(fit.parameters().size(), g.size());
    for (int j = 0; j < c; ++j) EXPECT_NEAR(fit.parameters()[j], g[j], 1e-9) << j;
    double loss = 0.0;
    // The loss is the plain sum of squared residuals, not divided by the number of samples; the
    // tolerance below is relative to it.
    for (int i = 0; i < kCorvathTargets; ++i) {
      double e = target[i];
      for (int j = 0; j < c; ++j) e -= h[i * c + j] * g[j];
      loss += e * e;
    }
    EXPECT_NEAR(fit.loss(), loss, 1e-9 * loss);
  }
}

// The order passed in is the higher of the two compared. Counting the free samples of the lower
// order instead would give 598 and 590 for these cases.
TEST(OrderRecursionTest, FStatisticWeighsByTheFreeSamplesOfTheHigherOrder) {
  const struct {
    int order;
    double expected;  // (3 - 1) (600 - 2n) / (2 * 1)
  } cases[] = {{2, 596.0}, {6, 588.0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(FStatistic(3.0, 1.0, c.order), c.expected);
}

TEST_F(CorvathTest, ConsoleAndReportKeepTheirSpacingOrderByOrder) {
  WriteInputs(OnePeriod(), Noise(0.1));
  ASSERT_EQ(Run(), 0) << err_.str();
  const std::string console = out_.str();
  const std::string report = ReadFile(dir_ / "shuchu.txt");

  // Blanks and line ends differ from order to order, so they are spelled out one order at a time
  // and cannot be folded into a loop. Order 1 has no t, as there is no lower order to compare it
  // with.
  EXPECT_EQ(NumberSkeleton(console),
            Entries("g1[%d]=# \n", 2) + "v1=#\n\n" +             //
                Entries("g2[%d]=# \n", 4) + "v2=# t2=#\n\n " +   //
                Entries("g3[%d]=# \n", 6) + "v3=# t3=#\n\n " +   //
                Entries("g4[%d]=# \n", 8) + "v4=# t4=# \n\n " +  //
                Entries("g5[%d]=# \n", 10) + "v5=# t5=# \n\n " + //
                Entries("g6[%d]=#    \n", 12) + "v6=# t6=#  \n\n ");
  std::string closing = "f检验的参数输出结果如下：  \n ";
  for (int i = 0; i < 10; ++i) closing += "#       \n ";
  EXPECT_EQ(NumberSkeleton(report),
            Entries("g1[%d]=#        ", 2) + "\nv1=#  \n\n" +          //
                Entries("g2[%d]=#        ", 4) + "v2=# \nt2=# \n\n" +  //
                Entries("g3[%d]=#       ", 6) + "\nv3=#\nt3=# \n\n" +  //
                Entries("g4[%d]=#       ", 8) + "\nv4=# \nt4=# \n\n" + //
                Entries("g5[%d]=#        ", 10) + "\nv5=# \nt5=#  \n\n" +
                Entries("g6[%d]=#        ", 12) + "v6=#  \nt6=#  \n\n" + closing);

  // The report carries the console's numbers in the same order, then g5 again.
  std::vector<double> expected = PrintedNumbers(console);
  // The sum is 27, the position of g5[0] among the console's numbers; order 1 contributes 3
  // because it prints no t.
  const std::size_t g5 = (2 + 1) + (4 + 2) + (6 + 2) + (8 + 2);  // g, v and t before g5
  expected.insert(expected.end(), expected.begin() + g5, expected.begin() + g5 + 10);
  EXPECT_EQ(PrintedNumbers(report), expected);
}

TEST_F(CorvathTest, SingularMatrixIsReportedOnTheConsoleAndTheRunGoesOn) {
  // No excitation and no noise: every normal matrix is zero.
  WriteInputs(std::vector<double>(255, 0.0), Noise(0.0));
  // A singular matrix is not a failed run: the status stays 0, err stays empty and the message
  // goes to the console stream.
  ASSERT_EQ(Run(), 0) << err_.str();
  EXPECT_EQ(err_.str(), "");
  const std::string console = out_.str();
  EXPECT_THAT(console, ::testing::StartsWith("err**not inv\ng1[0]=0.000000 \n"));
  // Order 1 and the step to order 2 invert once, every later step twice.
  std::size_t messages = 0;
  // Resuming one character past the last match keeps the search from finding the same message
  // again.
  for (std::size_t at = console.find("err**not inv\n"); at != std::string::npos;
       at = console.find("err**not inv\n", at + 1)) {
    ++messages;
  }
  EXPECT_EQ(messages, 10u);
  EXPECT_THAT(console, ::testing::HasSubstr("err**not inv\ng6[0]="));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "shuchu.txt"));
}

TEST_F(CorvathTest, ClosingSectionIsGbkByDefault) {
  WriteInputs(OnePeriod(), Noise(0.1));
  // Takes the place of the fixture's UTF-8 until the end of this test, so the program runs with no
  // encoding set.
  ScopedEnv gbk("SYSID_ENCODING", nullptr);
  ASSERT_EQ(Run(), 0) << err_.str();
  EXPECT_THAT(ReadFile(dir_ / "shuchu.txt"),
              ::testing::HasSubstr(EncodeText("f检验的参数输出结果如下：  \n ", Encoding::kGbk)));
}

TEST_F(CorvathTest, BadInputLeavesTheLastResultsUntouched) {
  std::vector<double> period_and_a_bit = OnePeriod();
  period_and_a_bit.resize(300, 1.0);
  struct Case {
    const char* file;
    std::string contents;  // "" removes the file
    const char* message;
  } cases[] = {
      {"mxulie1.txt", "", "mxulie1.txt: cannot open the file\n"},
      {"mxulie1.txt", SignalText(std::vector<double>(254, 1.0)),
       "mxulie1.txt: holds 254 numbers, 255 are needed\n"},
      {"mxulie1.txt", SignalText(period_and_a_bit) + "x\n",
       "mxulie1.txt: line 301: \"x\" is not a number\n"},
      {"baizaosheng1.txt", SignalText(std::vector<double>(619, 0.0)),
       "baizaosheng1.txt: holds 619 numbers, 620 are needed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Both inputs are written afresh for each case, so the one file spoiled below is the sole
    // cause of the failure.
    WriteInputs(OnePeriod(), Noise(0.1));
    // Marker texts stand in for an earlier run's results; finding them unchanged shows that
    // neither file was opened for writing.
    WriteFile(dir_ / "z.txt", "last z\n");
    WriteFile(dir_ / "shuchu.txt", "last report\n");
    ::sysid::testing::WriteOrRemove(dir_ / c.file, c.contents);
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(err_.str(), c.message);
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(ReadFile(dir_ / "z.txt"), "last z\n");
    EXPECT_EQ(ReadFile(dir_ / "shuchu.txt"), "last report\n");
  }
}

TEST_F(CorvathTest, ReportThatCannotBeCreatedPrintsNothing) {
  WriteInputs(OnePeriod(), Noise(0.1));
  // A directory of the same name makes creating the report fail. The empty console then shows that
  // nothing is printed before the report can be created.
  std::filesystem::create_directory(dir_ / "shuchu.txt");
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(err_.str(), "shuchu.txt: cannot create the file\n");
  EXPECT_EQ(out_.str(), "");
}

}  // namespace
}  // namespace sysid::corvath
