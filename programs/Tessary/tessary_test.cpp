#include "tessary.h"

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "signal_generators.h"
#include "testing/temp_dir.h"

namespace sysid::tessary {
namespace {

using ::sysid::tessary::kInitialState;
using ::sysid::tessary::kParameterCount;
using ::sysid::tessary::kStateCount;
using ::sysid::tessary::Parameters;
using ::sysid::testing::SignalText;
using ::sysid::testing::SplitLines;
using ::sysid::testing::TempDir;
using ::sysid::testing::WriteFile;

constexpr int kRows = 101;
constexpr int kColumns = 20;
constexpr int kSteps = 40;
constexpr Parameters kCentre = {50, 100, 100, 50, 10};
constexpr Parameters kRegion = {25, 50, 50, 25, 5};
// The parameters of the demonstration's measurements.
constexpr Parameters kTruth = {40, 90, 110, 45, 12};

std::vector<double> Simulate(const Parameters& p, double h = 0.005, int n = kSteps) {
  std::vector<double> state(kInitialState.begin(), kInitialState.end());
  std::vector<double> trajectory(static_cast<std::size_t>(n) * kStateCount);
  IntegrateRungeKutta(p.data(), state.data(), h, trajectory.data(), n);
  return trajectory;
}

TEST(ModelDerivative, ZeroStateGivesTheInflowsAndOtherIndicesZero) {
  const double x[kStateCount] = {};
  const double p[kParameterCount] = {1, 2, 3, 4, 5};
  const double expected[kStateCount] = {5, 7, 1.75, 0, 0, 0, 0};
  for (int k = 0; k < kStateCount; ++k) EXPECT_EQ(ModelDerivative(x, p, k), expected[k]) << k;
  const double busy[kStateCount] = {1, 2, 3, 4, 5, 6, 7};
  for (int k : {-1, 7, 100}) EXPECT_EQ(ModelDerivative(busy, p, k), 0.0) << k;
}

// The equations read as inflows, one outflow per state and four weighted
// bilinear rates.
TEST(ModelDerivative, FollowsTheRateStructure) {
  const double x[kStateCount] = {0.3, 0.2, 0.05, 0.1, 0.15, 0.12, 0.08};
  const double p[kParameterCount] = {40, 90, 110, 45, 12};
  const double q = p[4] + 8.75;
  const double rates[4] = {p[0] * x[0] * x[1], p[1] * x[1] * x[2], p[2] * x[3] * x[4],
                           std::sqrt(0.9) * p[3] * x[0] * x[5]};
  const double inflow[kStateCount] = {p[4], 7, 1.75, 0, 0, 0, 0};
  const double weight[kStateCount][4] = {{-1, 0, 0, -1}, {-1, -2, 0, 0}, {0, -1, 0, 0},
                                         {2, 0, -1, 0},  {0, 3, -1, 0},  {0, 0, 2, -1},
                                         {0, 0, 0, 2}};
  for (int k = 0; k < kStateCount; ++k) {
    double expected = inflow[k] - q * x[k];
    for (int j = 0; j < 4; ++j) expected += weight[k][j] * rates[j];
    EXPECT_NEAR(ModelDerivative(x, p, k), expected, 1e-12) << k;
  }
}

TEST(IntegrateRungeKutta, WritesOneRowPerStepAndNoMore) {
  const Parameters p = {40, 90, 110, 45, 12};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int n : {0, 1, 3}) {
    SCOPED_TRACE(n);
    std::vector<double> x(kInitialState.begin(), kInitialState.end());
    std::vector<double> trajectory((n + 1) * kStateCount, nan);
    IntegrateRungeKutta(p.data(), x.data(), 0.005, trajectory.data(), n);
    if (n == 0) {
      EXPECT_THAT(x, ::testing::ElementsAreArray(kInitialState));
    }
    for (int i = 0; i < n; ++i) {
      // Row i is the state after step i + 1: one more step from it gives row i + 1.
      std::vector<double> row(trajectory.begin() + i * kStateCount,
                              trajectory.begin() + (i + 1) * kStateCount);
      if (i + 1 == n) {
        EXPECT_EQ(row, x);
      } else {
        double scratch[kStateCount];
        IntegrateRungeKutta(p.data(), row.data(), 0.005, scratch, 1);
        EXPECT_THAT(row, ::testing::ElementsAreArray(trajectory.data() + (i + 1) * kStateCount,
                                                     kStateCount));
      }
    }
    for (int e = 0; e < kStateCount; ++e) EXPECT_TRUE(std::isnan(trajectory[n * kStateCount + e]));
  }
}

// A classical Runge-Kutta step is fourth order: halving the step divides the
// error at a fixed time by about 16.
TEST(IntegrateRungeKutta, IsFourthOrder) {
  const Parameters p = {40, 90, 110, 45, 12};
  const std::vector<double> reference = Simulate(p, 0.2 / 3200, 3200);
  auto error = [&](int n) {
    const std::vector<double> coarse = Simulate(p, 0.2 / n, n);
    double largest = 0;
    for (int e = 0; e < kStateCount; ++e) {
      largest = std::max(largest, std::abs(coarse[(n - 1) * kStateCount + e] -
                                           reference[3199 * kStateCount + e]));
    }
    return largest;
  };
  const double ratio = error(40) / error(80);
  EXPECT_GT(ratio, 12);
  EXPECT_LT(ratio, 20);
}

// A table of background random numbers in [-1, 1] whose row 3 throws the
// first component of its trials below zero, in every iteration, and leaves
// the others at the centre.
std::vector<double> BackgroundTable() {
  std::vector<double> x(kRows * kColumns + 2), r(kRows * kColumns + 1);
  GenerateUniform(7.0, kRows * kColumns, x.data(), r.data());
  std::vector<double> table(kRows * kColumns);
  for (int i = 0; i < kRows * kColumns; ++i) table[i] = 2 * r[i + 1] - 1;
  for (int c = 0; c < kColumns; ++c) table[3 * kColumns + c] = c % kParameterCount == 0 ? -2.2 : 0;
  return table;
}

// The region at the start of iteration `it`: every earlier iteration shrank it.
Parameters RegionAt(int it) {
  Parameters r = kRegion;
  for (int i = 0; i < it; ++i) {
    for (double& size : r) size = std::pow(0.97, std::pow(static_cast<double>(i), 1.34)) * size;
  }
  return r;
}

class RandomSearchTest : public ::testing::Test {
 protected:
  void WriteInputs(const std::vector<double>& table, const std::vector<double>& measured) {
    WriteFile(dir_ / "rand.txt", SignalText(table));
    WriteFile(dir_ / "simu.txt", SignalText(measured));
  }

  TempDir dir_;
  Parameters m_ = kCentre;
  Parameters r_ = kRegion;
};

// The measurements are the simulation of one trial, so that trial alone fits
// them exactly (criterion 0, a tie with a best criterion of 0). It is found in
// the given iteration, row and columns, after trials that were discarded.
TEST_F(RandomSearchTest, TheTrialThatReproducesTheMeasurementsBecomesTheCentre) {
  struct Case {
    int iteration;
    int row;
    Parameters offsets;
  } cases[] = {
      {0, 57, {-0.4, -0.2, 0.2, -0.1, 0.4}},
      {0, 100, {-2, 0.5, -0.5, 0.25, 1}},  // 50 - 2 * 25: a component of exactly 0 is kept
      {1, 4, {0.3, -0.6, 0.1, 0.9, -0.2}},  // columns 5 .. 9, region not yet shrunk
      {6, 80, {0.7, 0.1, -0.3, -0.8, 0.6}},  // columns 10 .. 14, shrunk five times
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "iteration " << c.iteration << ", row " << c.row);
    std::vector<double> table = BackgroundTable();
    const Parameters region = RegionAt(c.iteration);
    Parameters target;
    for (int l = 0; l < kParameterCount; ++l) {
      const int column = (c.iteration * kParameterCount + l) % kColumns;
      table[c.row * kColumns + column] = c.offsets[l];
      target[l] = kCentre[l] + region[l] * c.offsets[l];
    }
    WriteInputs(table, Simulate(target));
    m_ = kCentre;
    r_ = kRegion;
    double best = 0.0;
    EXPECT_TRUE(RandomSearch(dir_.path(), m_, r_, c.iteration + 1, best));
    EXPECT_EQ(best, 0.0);
    EXPECT_EQ(m_, target);
    EXPECT_EQ(r_, RegionAt(c.iteration + 1));
  }
}

TEST_F(RandomSearchTest, TrialsBelowZeroAreNeverSimulated) {
  const std::vector<double> table = BackgroundTable();
  Parameters below_zero = kCentre;
  below_zero[0] = kCentre[0] + kRegion[0] * -2.2;
  WriteInputs(table, Simulate(below_zero));
  double best = tessary::kStartingCriterion;
  EXPECT_TRUE(RandomSearch(dir_.path(), m_, r_, 1, best));
  EXPECT_GT(best, 0.0);
  for (double estimate : m_) EXPECT_GE(estimate, 0.0);
}

TEST_F(RandomSearchTest, AnIterationWithoutImprovementStillShrinksTheRegion) {
  WriteInputs(BackgroundTable(), Simulate({40, 90, 110, 45, 12}));
  double best = -1.0;  // no criterion reaches it
  EXPECT_FALSE(RandomSearch(dir_.path(), m_, r_, 3, best));
  EXPECT_EQ(best, -1.0);
  EXPECT_EQ(m_, kCentre);
  EXPECT_EQ(r_, RegionAt(3));
}

// Every trial of the iteration is the same point, whose criterion c the test
// sums itself, in time order: a best criterion of exactly c takes it (a tie
// improves), one just below c does not, however early a trial is abandoned.
TEST_F(RandomSearchTest, ATrialImprovesAtTheBestCriterionAndNotAboveIt) {
  const Parameters offsets = {0.3, -0.6, 0.1, 0.9, -0.2};
  std::vector<double> table(kRows * kColumns, 0.0);
  Parameters trial;
  for (int l = 0; l < kParameterCount; ++l) trial[l] = kCentre[l] + kRegion[l] * offsets[l];
  for (int row = 0; row < kRows; ++row) {
    for (int l = 0; l < kParameterCount; ++l) table[row * kColumns + l] = offsets[l];
  }
  const std::vector<double> measured = Simulate(kTruth);
  const std::vector<double> simulated = Simulate(trial);
  double criterion = 0.0;
  for (std::size_t i = 0; i < measured.size(); ++i) {
    criterion += (simulated[i] - measured[i]) * (simulated[i] - measured[i]);
  }
  ASSERT_GT(criterion, 0.0);
  WriteInputs(table, measured);
  const struct {
    double best;
    bool improves;
  } cases[] = {
      {criterion, true},
      {std::nextafter(criterion, 1.0e9), true},
      {std::nextafter(criterion, 0.0), false},
      {criterion / 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "best " << c.best);
    m_ = kCentre;
    r_ = kRegion;
    double best = c.best;
    EXPECT_EQ(RandomSearch(dir_.path(), m_, r_, 1, best), c.improves);
    EXPECT_EQ(best, c.improves ? criterion : c.best);
    EXPECT_EQ(m_, c.improves ? trial : kCentre);
  }
}

class TessaryTest : public ::testing::Test {
 protected:
  int Run() { return RunTessary(dir_.path(), out_, err_); }
  // The demonstration's inputs, measured with kTruth.
  void WriteDemonstrationInputs() {
    WriteFile(dir_ / kRandomTableFile, RandomTableText());
    WriteFile(dir_ / kMeasurementFile, TrajectoryText(kTruth));
  }

  TempDir dir_;
  std::ostringstream out_, err_;
};

// On the demonstration's inputs the search comes within half a percent of
// every parameter that made the measurements, and prints the estimates and the
// criterion with six significant digits, as documented in tessary.h.
TEST_F(TessaryTest, DemonstrationInputsAreFittedClosely) {
  WriteDemonstrationInputs();
  ASSERT_EQ(Run(), 0) << err_.str();
  EXPECT_EQ(err_.str(), "");
  const std::vector<std::string> lines = SplitLines(out_.str());
  ASSERT_EQ(lines.size(), 6u) << out_.str();
  for (int l = 0; l < kParameterCount; ++l) {
    EXPECT_NEAR(std::stod(lines[l]), kTruth[l], 0.005 * kTruth[l]) << "p" << l;
  }
  EXPECT_EQ(out_.str(),
            "39.9566\n89.6817\n109.525\n45.1302\n11.9956\nthe NLJ target val is 4.88453e-06\n");
}

TEST_F(TessaryTest, NoTrialReachingTheStartingCriterionPrintsOnlyIt) {
  WriteFile(dir_ / "rand.txt", SignalText(BackgroundTable()));
  WriteFile(dir_ / "simu.txt", SignalText(std::vector<double>(kSteps * kStateCount, 1000.0)));
  ASSERT_EQ(Run(), 0) << err_.str();
  EXPECT_EQ(out_.str(), "the NLJ target val is 100000\n");
}

TEST_F(TessaryTest, BadInputStopsBeforeTheSearch) {
  struct Case {
    const char* file;
    std::string contents;  // "" removes the file
    const char* message;
  } cases[] = {
      {"rand.txt", "", "rand.txt: cannot open the file\n"},
      {"simu.txt", "", "simu.txt: cannot open the file\n"},
      {"rand.txt", SignalText(std::vector<double>(2019, 0.5)),
       "rand.txt: holds 2019 numbers, 2020 are needed\n"},
      {"simu.txt", SignalText(std::vector<double>(279, 0.5)),
       "simu.txt: holds 279 numbers, 280 are needed\n"},
      {"simu.txt", "0.1 0.2\n0.3 x0.4\n", "simu.txt: line 2: \"x0.4\" is not a number\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    WriteDemonstrationInputs();
    ::sysid::testing::WriteOrRemove(dir_ / c.file, c.contents);
    out_.str("");
    err_.str("");
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(err_.str(), c.message);
    EXPECT_EQ(out_.str(), "");
  }
}

}  // namespace
}  // namespace sysid::tessary
