/*
 * Exercises the dialog's signal buttons, the estimation run and the pieces it is built from,
 * mostly through real files in temporary folders. The buttons write two signal files;
 * RunEstimation reads them back under the given fields and leaves its tables and reports beside
 * them, so a test generates the signals before it runs. Expected values come from small hand-set
 * tables, from the plant equations written out, or from a separate least-squares solve. The
 * outcome, the messages in the sink and the files left in the folder together tell a refusal, an
 * early end and a finished run apart.
 */
#include "lumisk.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "data_file.h"
#include "signal_file.h"
#include "text.h"
#include "testing/temp_dir.h"

namespace sysid::lumisk {
namespace {

using ::sysid::testing::ReadFile;
using ::sysid::testing::ScopedEnv;
using ::sysid::testing::SplitLines;
using ::sysid::testing::TempDir;
using ::sysid::testing::WriteFile;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class RecordingSink : public MessageSink {
 public:
  // The view need not outlive the call, so the text is copied into a string of its own.
  void Show(std::string_view utf8_text) override { messages.emplace_back(utf8_text); }
  std::vector<std::string> messages;
};

// The files read here hold far fewer than 1 << 20 (1048576) numbers, so the size of the result can
// stand for the count in the file.
std::vector<double> Numbers(const std::filesystem::path& file) {
  return ReadSignalFile(file, 1 << 20).values;
}

std::vector<std::string> FileNames(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives entries in no specified order, while ElementsAre compares position by
  // position.
  std::sort(names.begin(), names.end());
  return names;
}

// gtest builds a new fixture for each test, so the folder and the sink start empty. Within one
// test they are shared by all runs, which is why loops over cases clear the messages or use a
// folder of their own.
class LumiskRunTest : public ::testing::Test {
 protected:
  // The two signal files as the dialog's buttons write them.
  void Generate(LumiskFields fields = {}) {
    // The fields are a by-value copy, so the sequence length that PressMSequence stores does not
    // reach the caller. A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(PressWhiteNoise(dir_.path(), fields, sink_));
    ASSERT_TRUE(PressMSequence(dir_.path(), fields, sink_));
  }
  EstimationResult Run(const LumiskFields& fields = {}) {
    return RunEstimation(dir_.path(), fields, sink_);
  }

  // Declared first, so it is set before the other members exist and restored after they are gone.
  // The expected texts and the Chinese file names in these tests are UTF-8 literals and match only
  // under this setting.
  ScopedEnv utf8_{"SYSID_ENCODING", "UTF-8"};
  TempDir dir_;
  RecordingSink sink_;
};

TEST_F(LumiskRunTest, LengthCheckAndFieldsWithoutRegressionRows) {
  Generate();
  // The run needs mseq_length - start >= length: 1023 - 423 = 600 passes, 1023 - 424 = 599 does
  // not. The check goes by the fields, not the file: the case with 599 is refused although the
  // file holds 1023 numbers. INT_MAX as start shows that the check must not overflow, as a sum
  // start + length would. Length 11 leaves one row because the first ten samples serve only as
  // history.
  struct Case {
    int length, start, mseq_length;
    const char* message;  // nullptr: the run goes ahead
  } cases[] = {
      {600, 103, 1023, nullptr},  // the defaults: 1023 - 103 = 920 >= 600
      {600, 423, 1023, nullptr},  // exactly enough
      {600, 424, 1023, kLengthCheckMessage},
      {600, 0, 599, kLengthCheckMessage},
      {11, 0, 1023, nullptr},  // a single regression row
      {10, 103, 1023, "the white-noise length N must be 11 to 8191, not 10"},
      {-5, 103, 1023, "the white-noise length N must be 11 to 8191, not -5"},
      {600, -1, 1023, "the start position p must not be negative, not -1"},
      {600, INT_MAX, 1023, kLengthCheckMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "N=" << c.length << " p=" << c.start);
    sink_.messages.clear();
    // Outputs of an earlier case would break the check below that a refusal leaves just the two
    // signal files, so they are removed first. FileNames returns a finished list, so removing
    // entries does not disturb a directory iteration.
    for (const std::string& name : FileNames(dir_.path())) {
      if (name != kMSequenceFileName && name != kWhiteNoiseFileName) std::filesystem::remove(dir_ / name);
    }
    LumiskFields fields;
    fields.length = c.length;
    fields.start = c.start;
    fields.mseq_length = c.mseq_length;
    const EstimationResult result = Run(fields);
    if (c.message == nullptr) {
      EXPECT_EQ(result.outcome, RunOutcome::kPresented);
      EXPECT_THAT(sink_.messages, ::testing::IsEmpty());
      EXPECT_EQ(result.chart.size(), 3u * c.length);
    } else {
      EXPECT_EQ(result.outcome, RunOutcome::kRefused);
      ASSERT_EQ(sink_.messages.size(), 1u);
      EXPECT_THAT(sink_.messages[0], ::testing::StartsWith(c.message));
      // A refusal comes before any output file is created.
      EXPECT_THAT(FileNames(dir_.path()), ElementsAre("MSerials.txt", "WhiteNoise2.txt"));
    }
  }
}

TEST_F(LumiskRunTest, EachRefusalNamesItsField) {
  Generate();
  // The designated initialisers leave the other fields at their defaults, so a case departs from a
  // valid dialog only where it says so. In the last one the length 8192 is also above its own
  // limit of 8191, yet the start is named: 8191 - 0 < 8192 is found before the range of the length
  // is judged.
  struct Case {
    LumiskFields fields;
    SignalField field;
  } cases[] = {
      {{.register_length = 14}, SignalField::kRegisterLength},
      {{.register_length = 0}, SignalField::kRegisterLength},
      {{.start = -1}, SignalField::kStart},
      {{.start = 424}, SignalField::kStart},
      {{.length = 10}, SignalField::kLength},
      {{.length = 8192, .mseq_length = 8191, .start = 0}, SignalField::kStart},  // Mlen - p < N
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.field));
    const EstimationResult result = Run(c.fields);
    EXPECT_EQ(result.outcome, RunOutcome::kRefused);
    EXPECT_EQ(result.refused_field, c.field);
  }
}

TEST_F(LumiskRunTest, SignalFileWrittenForOtherFieldsIsRefusedNotReadAsZeros) {
  // Here the fields agree with each other and the file content is at fault. Register length 9
  // yields 2^9 - 1 = 511 numbers; with start 0 the run wants samples 0 to 599 of them.
  struct Case {
    const char* file;
    std::string text;
    LumiskFields fields;
    const char* message;
  } cases[] = {
      {kWhiteNoiseFileName, FormatWhiteNoise(WhiteNoiseValues(300, 0.0, 0.1)), {},
       "WhiteNoise2.txt: holds 300 numbers, 600 are needed; write it again for these fields"},
      // The length field still says 1023: the file is one of register length 9.
      {kMSequenceFileName, FormatMSequence(MSequenceValues(9)), {.start = 0},
       "MSerials.txt: holds 511 numbers, 600 are needed; write it again for these fields"},
      {kWhiteNoiseFileName, "0.1 0.2\n-0.3 x 0.4", {},
       "WhiteNoise2.txt: line 2: \"x\" is not a number; write it again for these fields"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const TempDir dir;
    ASSERT_TRUE(PressWhiteNoise(dir.path(), {}, sink_));
    LumiskFields defaults;
    ASSERT_TRUE(PressMSequence(dir.path(), defaults, sink_));
    // Both buttons are pressed first and one file is then overwritten, so exactly one of the two
    // is wrong.
    WriteFile(dir / c.file, c.text);
    sink_.messages.clear();
    const EstimationResult result = RunEstimation(dir.path(), c.fields, sink_);
    EXPECT_EQ(result.outcome, RunOutcome::kRefused);
    // No single field is to blame for a bad file, so none is named although the run is refused.
    EXPECT_EQ(result.refused_field, SignalField::kNone);
    EXPECT_THAT(sink_.messages, ElementsAre(c.message));
    EXPECT_THAT(FileNames(dir.path()), ElementsAre("MSerials.txt", "WhiteNoise2.txt"));
  }
}

TEST_F(LumiskRunTest, SignalFileThatCannotBeReadEndsTheRunWithoutOutput) {
  for (const char* missing : {kMSequenceFileName, kWhiteNoiseFileName}) {
    SCOPED_TRACE(missing);
    // Runs again for each name to put back the file that the previous pass removed.
    Generate();
    std::filesystem::remove(dir_ / missing);
    const EstimationResult result = Run();
    // A file that cannot be opened is not a refusal: the reason goes into end_reason and nothing
    // is shown, whereas a file with wrong content is refused with a message.
    EXPECT_EQ(result.outcome, RunOutcome::kEndedEarly);
    EXPECT_EQ(result.end_reason, std::string(missing) + ": cannot open the file");
    EXPECT_THAT(sink_.messages, ::testing::IsEmpty());
    EXPECT_EQ(FileNames(dir_.path()).size(), 1u);
  }
}

TEST(LumiskPlant, FirstSamplesUseTheTermsThatExist) {
  const std::vector<double> u = {0.3, -0.7, 1.1, 0.9}, e = {0.11, -0.23, 0.37, 0.05};
  const std::vector<double> y = SimulatePlant(PlantOf(true), u, e);
  // These comparisons are exact, so they depend on SimulatePlant adding its terms in the order
  // written here; floating-point sums may differ in the last digit when regrouped. The a
  // coefficients change sign on the right-hand side: a1 = -1.5 enters as +1.5 y(k-1).
  EXPECT_EQ(y[0], e[0]);
  EXPECT_EQ(y[1], 1.5 * y[0] + u[0] + e[1] - e[0]);
  EXPECT_EQ(y[2], 1.5 * y[1] - 0.7 * y[0] + u[1] + 0.5 * u[0] + e[2] - e[1] + 0.2 * e[0]);
  const std::vector<double> y2 = SimulatePlant(PlantOf(false), u, e);
  EXPECT_EQ(y2[1], 1.185 * y2[0] + 1.08 * u[0] + e[1] - e[0]);
  EXPECT_EQ(y2[3], 1.185 * y2[2] - 0.814 * y2[1] + 0.518 * y2[0] + 1.08 * u[2] - 0.745 * u[1] +
                       0.475 * u[0] + e[3] - e[2] + 0.2 * e[1]);
}

TEST(LumiskChart, ChartValueTruncatesAndNeverCastsOutOfRange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The value is multiplied by 10 and truncated, and only then multiplied by 4 for model two:
  // 1.23456 gives 12 and 48, where truncating last would give 49. Converting a double outside the
  // range of int is undefined behaviour, so such values are held at INT_MIN or INT_MAX and NaN
  // becomes 0. For 1e8, 10^9 still fits but 4 * 10^9 does not.
  struct Case {
    double value;
    int model_one, model_two;
  } cases[] = {
      {0.0, 0, 0},
      {0.99, 9, 36},
      {-0.99, -9, -36},  // toward zero
      {1.23456, 12, 48},
      {nan, 0, 0},
      {inf, INT_MAX, INT_MAX},
      {-inf, INT_MIN, INT_MIN},
      {1e300, INT_MAX, INT_MAX},
      {-1e300, INT_MIN, INT_MIN},
      {1e8, 1000000000, INT_MAX},  // in range until the factor 4
      {-1e8, -1000000000, INT_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(ChartValue(c.value, true), c.model_one);
    EXPECT_EQ(ChartValue(c.value, false), c.model_two);
  }
}

TEST(LumiskOrderSearch, StopsAtTheFirstOrderThatDoesNotLowerTheCriterion) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // An order is kept only if its criterion is strictly lower than the last one kept, and the first
  // failure ends the search. In {5, 4, 4.5, 3} order 3 fails, so order 4 is never tried although
  // its 3 is the lowest. Comparisons with NaN are false, so NaN rejects a later order, and a NaN
  // at order 1 blocks order 2.
  struct Case {
    const char* name;
    std::vector<double> criteria;  // of orders 1, 2, ...
    int best;
    int tried;
  } cases[] = {
      {"falls through order 10", {20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9}, 10, 10},
      {"rises at order 3", {5, 4, 4.5, 3}, 2, 3},
      {"an equal criterion rejects", {5, 5, 1}, 1, 2},
      {"NaN rejects", {5, nan, 1}, 1, 2},
      {"order 1 is always accepted", {nan, 1}, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> tried, accepted;
    const int best = SearchOrder(
        kMaxOrder,
        [&](int order) {
          tried.push_back(order);
          // at() throws if the search asks for an order beyond the listed criteria, so running on
          // too far cannot pass unnoticed.
          return c.criteria.at(order - 1);
        },
        [&](int order) { accepted.push_back(order); });
    EXPECT_EQ(best, c.best);
    EXPECT_EQ(tried.size(), static_cast<std::size_t>(c.tried));
    for (std::size_t i = 0; i < tried.size(); ++i) EXPECT_EQ(tried[i], static_cast<int>(i) + 1);
    // The accept callback runs once for each order kept, not just for the final one, so the calls
    // number as many as the best order.
    ASSERT_EQ(accepted.size(), static_cast<std::size_t>(c.best));
    EXPECT_EQ(accepted.back(), c.best);
  }
}

// Builds a fit by hand for the report tests. theta is interleaved by lag, m values to a lag; aic
// is indexed by order, so element 0 belongs to no order and four values mean three orders tried.
OrderFit GivenFit(int m, int best, std::vector<double> theta, std::vector<double> aic) {
  OrderFit fit;
  fit.block_width = m;
  fit.best_order = best;
  fit.best_theta = std::move(theta);
  for (std::size_t i = 0; i < aic.size(); ++i) fit.aic[i] = aic[i];
  fit.orders_tried = static_cast<int>(aic.size()) - 1;
  return fit;
}

TEST(LumiskReport, ResultsFileListsTheSelectedOrderOnly) {
  // The coefficients are stored lag by lag but printed in columns: {-1.5, 1.0, 0.7, -0.5} at width
  // 2 becomes row 1 with a = -1.5, b = 1.0 and row 2 with a = 0.7, b = -0.5. The value 1234.5 is
  // wider than its column and has to be printed whole.
  struct Case {
    OrderFit fit;
    std::string text;
  } cases[] = {
      // Order 3 was rejected: its AIC is not written.
      {GivenFit(2, 2, {-1.5, 1.0, 0.7, -0.5}, {-30.25, 12.5, -30.25, -29.0}),
       "AIC最终辨识结果为：\n\nna=2\nnb=2\n\n       a[i]              b[i]\n"
       "a[1]= -1.500000   b[1]=  1.000000   \n"
       "a[2]=  0.700000   b[2]= -0.500000   \n"
       "\n\nAIC值：\nAIC1=    12.500000\nAIC2=   -30.250000\n"},
      {GivenFit(3, 1, {0.25, -0.125, 1234.5}, {7.0, 7.0, 8.0}),
       "AIC最终辨识结果为：\n\nna=1\nnb=1\nnc=1\n\n"
       "       a[i]              b[i]              c[i]\n"
       "a[1]=  0.250000   b[1]= -0.125000   c[1]=1234.500000\n"
       "\n\nAIC值：\nAIC1=     7.000000\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResultsText(c.fit), c.text);
  }
  EXPECT_EQ(ResultsFileName(true, 2), "sita_模型一_CAR.txt");
  EXPECT_EQ(ResultsFileName(false, 3), "sita_模型二_CARMA.txt");
}

TEST(LumiskReport, ErrorPaneShowsTheEstimatesAboveTheTrueOrder) {
  const OrderFit fit =
      GivenFit(3, 3, {-1.25, 1.5, -0.75, 0.5, 0.25, 0.125, 0.0625, -0.03125, -2.0}, {});
  const PaneTexts panes = ComposePanes(PlantOf(true), fit);
  // The panes regroup the interleaved estimates by letter: elements 0, 3 and 6 are a1 to a3. An
  // error is the absolute distance from the plant, |-1.25 + 1.5| = 0.25 for a1; the plant has no
  // a3, so its error is the estimate itself, 0.0625.
  EXPECT_EQ(panes.parameters, "a1=-1.500\na2=0.700\nb1=1.000\nb2=0.500\nc1=-1.000\nc2=0.200\n");
  EXPECT_EQ(panes.estimates,
            "a1=-1.250000\na2=0.500000\na3=0.062500\n"
            "b1=1.500000\nb2=0.250000\nb3=-0.031250\n"
            "c1=-0.750000\nc2=0.125000\nc3=-2.000000\n");
  EXPECT_EQ(panes.errors,
            "a1: 0.250000\na2: 0.200000\na3: 0.062500\n"
            "b1: 0.500000\nb2: 0.250000\nb3: 0.031250\n"
            "c1: 0.250000\nc2: 0.075000\nc3: 2.000000\n");
  // Model two: five a and b, and only the two c of the noise model.
  EXPECT_EQ(ComposePanes(PlantOf(false), fit).parameters,
            "a1=-1.185\na2=0.814\na3=-0.518\na4=0.349\na5=-0.117\n"
            "b1=1.080\nb2=-0.745\nb3=0.475\nb4=-0.253\nb5=0.123\n"
            "c1=-1.000\nc2=0.200\n");
}

// Parses "x[j]=value" fields of a results file line by line.
std::vector<double> Coefficients(const std::string& text, char kind) {
  std::vector<double> values;
  const std::string key = std::string(1, kind) + "[";
  for (std::size_t pos = text.find(key); pos != std::string::npos; pos = text.find(key, pos + 1)) {
    int j = 0;
    double v = 0;
    // The column heading "a[i]" also contains the key, but %d fails on the letter i, sscanf does
    // not return 2, and the heading is passed over.
    if (std::sscanf(text.c_str() + pos + 2, "%d]=%lf", &j, &v) == 2) values.push_back(v);
  }
  return values;
}

TEST_F(LumiskRunTest, WholeRunOfEachModel) {
  for (bool model_one : {true, false}) {
    SCOPED_TRACE(model_one ? "model one" : "model two");
    LumiskFields fields;
    fields.model_one = model_one;
    Generate(fields);
    const EstimationResult result = Run(fields);
    ASSERT_EQ(result.outcome, RunOutcome::kPresented);
    EXPECT_EQ(result.warning, "");
    EXPECT_THAT(result.unwritten, ::testing::IsEmpty());
    const int n = 600;
    ASSERT_EQ(result.length, n);

    // Each results file lists orders 1 .. B; the order above B was tried and rejected.
    for (const OrderFit* fit : {&result.car, &result.carma}) {
      const int m = fit->block_width, best = fit->best_order;
      SCOPED_TRACE(m);
      const std::string text = ReadFile(dir_ / ResultsFileName(model_one, m));
      EXPECT_THAT(text, HasSubstr(StrFormat("\nna=%d\nnb=%d\n", best, best)));
      // For CARMA the first "nc=" must be the one that starts a line and carries the selected
      // order; the + 1 steps over the newline. If that line is absent, npos + 1 wraps to 0 and the
      // comparison fails. The CAR report must have no "nc=" at all.
      EXPECT_EQ(text.find("nc="), m == 3 ? text.find("\nnc=" + std::to_string(best)) + 1
                                         : std::string::npos);
      // Only below the highest order is there a rejected order best + 1 for the next checks to
      // look for.
      ASSERT_LT(best, kMaxOrder);
      EXPECT_EQ(fit->orders_tried, best + 1);
      EXPECT_THAT(text, HasSubstr(StrFormat("AIC%d=", best)));
      EXPECT_THAT(text, ::testing::Not(HasSubstr(StrFormat("AIC%d=", best + 1))));
      EXPECT_EQ(Coefficients(text, 'a').size(), static_cast<std::size_t>(best));
      const std::vector<double> b = Coefficients(text, 'b');
      ASSERT_EQ(b.size(), static_cast<std::size_t>(best));
      // The report prints six decimals, so a value read back is off by at most half a unit of the
      // last one, 5e-7. Element m * j + 1 is the b of lag j + 1.
      for (int j = 0; j < best; ++j) EXPECT_NEAR(b[j], fit->best_theta[m * j + 1], 5e-7);
    }

    // The noise estimate: ten zeros, then the CAR residuals y(k) - CAR fit(k).
    const std::vector<double> z = Numbers(dir_ / "z.txt");
    const std::vector<double> noise = Numbers(dir_ / "e_CARMA.txt");
    ASSERT_EQ(z.size(), static_cast<std::size_t>(n));
    ASSERT_EQ(noise.size(), static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
      if (k < kFirstRow) {
        ASSERT_EQ(noise[k], 0.0) << k;
      } else {
        ASSERT_NEAR(noise[k], z[k] - result.output[3 * k + 1], 1e-11) << k;
      }
    }

    // "ZZZ.txt" holds N rows of (output, CAR fit, CARMA fit): the output as
    // "z.txt" holds it; both fits 0 in the first ten rows; from row 10 on the
    // CAR fit is the output less its residual, and the CARMA fit is the model
    // of the selected order on the signals of the CARMA pass, whose first ten
    // samples of y, u and the noise estimate are 0.
    const std::vector<double> u = Numbers(dir_ / "u.txt");
    const std::string table_text = ReadFile(dir_ / "ZZZ.txt");
    const std::vector<double> table = Numbers(dir_ / "ZZZ.txt");
    ASSERT_EQ(SplitLines(table_text).size(), static_cast<std::size_t>(n));
    ASSERT_EQ(table.size(), 3u * n);
    ASSERT_EQ(u.size(), static_cast<std::size_t>(n));
    // The zeros matter to the rows just after the start: row 10 at lag 1 reaches sample 9, which
    // the CARMA pass sees as 0 although "z.txt" and "u.txt" hold the true values.
    const auto pass_signal = [](const std::vector<double>& s, int k) {
      return k < kFirstRow ? 0.0 : s[k];
    };
    const int order = result.carma.best_order;
    for (int k = 0; k < n; ++k) {
      ASSERT_NEAR(table[3 * k], z[k], 1e-12) << k;
      if (k < kFirstRow) {
        ASSERT_EQ(table[3 * k + 1], 0.0) << k;
        ASSERT_EQ(table[3 * k + 2], 0.0) << k;
        continue;
      }
      ASSERT_NEAR(table[3 * k + 1], z[k] - noise[k], 1e-11) << k;
      double carma_fit = 0.0;
      for (int j = 1; j <= order; ++j) {
        // Points at the three values a, b, c of lag j. The index k - j below cannot go negative,
        // since k is at least 10 here and the order was asserted to be below kMaxOrder.
        const double* theta = &result.carma.best_theta[3 * (j - 1)];
        carma_fit += -theta[0] * pass_signal(z, k - j) + theta[1] * pass_signal(u, k - j) +
                     theta[2] * pass_signal(noise, k - j);
      }
      ASSERT_NEAR(table[3 * k + 2], carma_fit, 1e-9) << k;
    }

    // The chart is the table in chart units: 10 value truncated toward zero,
    // times 4 for model two.
    ASSERT_EQ(result.chart.size(), 3u * n);
    for (int i = 0; i < 3 * n; ++i) {
      ASSERT_NEAR(result.output[i], table[i], 1e-12) << i;
      ASSERT_EQ(result.chart[i], static_cast<int>(std::trunc(10 * result.output[i])) * (model_one ? 1 : 4))
          << i;
    }

    // The panes: the plant of the model; the CARMA estimates of the selected
    // order as the CARMA results file lists them, a's, then b's, then c's; and
    // their distance from the plant's coefficients (0 beyond its order).
    struct Plant {
      std::vector<double> coefficients[3];  // a, b, c
      const char* pane;
    };
    const Plant plant =
        model_one
            ? Plant{{{-1.5, 0.7}, {1.0, 0.5}, {-1.0, 0.2}},
                    "a1=-1.500\na2=0.700\nb1=1.000\nb2=0.500\nc1=-1.000\nc2=0.200\n"}
            : Plant{{{-1.185, 0.814, -0.518, 0.349, -0.117},
                     {1.08, -0.745, 0.475, -0.253, 0.123},
                     {-1.0, 0.2}},
                    "a1=-1.185\na2=0.814\na3=-0.518\na4=0.349\na5=-0.117\n"
                    "b1=1.080\nb2=-0.745\nb3=0.475\nb4=-0.253\nb5=0.123\n"
                    "c1=-1.000\nc2=0.200\n"};
    EXPECT_EQ(result.panes.parameters, plant.pane);
    const std::string carma_text = ReadFile(dir_ / ResultsFileName(model_one, 3));
    std::string estimates;
    std::vector<std::string> names;
    std::vector<double> errors;
    for (int kind = 0; kind < 3; ++kind) {
      const char letter = "abc"[kind];
      const std::vector<double> listed = Coefficients(carma_text, letter);
      const std::vector<double>& reference = plant.coefficients[kind];
      ASSERT_EQ(listed.size(), static_cast<std::size_t>(order));
      for (int j = 0; j < order; ++j) {
        // The pane is compared as text with numbers parsed from the report. Both carry six
        // decimals, so printing a parsed value again gives the same digits.
        estimates += StrFormat("%c%d=%.6f\n", letter, j + 1, listed[j]);
        names.push_back(StrFormat("%c%d", letter, j + 1));
        const double truth = j < static_cast<int>(reference.size()) ? reference[j] : 0.0;
        errors.push_back(std::abs(listed[j] - truth));
      }
    }
    EXPECT_EQ(result.panes.estimates, estimates);
    const std::vector<std::string> error_lines = SplitLines(result.panes.errors);
    ASSERT_EQ(error_lines.size(), errors.size());
    for (std::size_t i = 0; i < errors.size(); ++i) {
      const std::size_t colon = error_lines[i].find(": ");
      ASSERT_NE(colon, std::string::npos) << error_lines[i];
      EXPECT_EQ(error_lines[i].substr(0, colon), names[i]);
      // Two roundings of up to 5e-7 separate the values, that of the estimate in the report and
      // that of the error in the pane, 1e-6 together; the rest is margin.
      EXPECT_NEAR(std::stod(error_lines[i].substr(colon + 2)), errors[i], 1.5e-6) << error_lines[i];
    }
  }
}

TEST_F(LumiskRunTest, ModelOneIsIdentifiedAtItsTrueOrder) {
  Generate();
  const EstimationResult result = Run();
  ASSERT_EQ(result.outcome, RunOutcome::kPresented);
  // Must stop the test on failure: the loop below reads six elements, which exist only from order
  // 2 upwards. They are ordered by lag, a1, b1, c1, a2, b2, c2.
  ASSERT_EQ(result.carma.best_order, 2);
  const double truth[] = {-1.5, 1.0, -1.0, 0.7, 0.5, 0.2};
  const double tolerance[] = {0.02, 0.02, 0.1, 0.02, 0.02, 0.1};  // the noise model is the loosest
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(result.carma.best_theta[i], truth[i], tolerance[i]) << i;
}

// Least squares by modified Gram-Schmidt on the columns of h (rows x cols).
std::vector<double> QrSolve(std::vector<double> h, std::vector<double> y, int rows, int cols) {
  std::vector<double> r(cols * cols, 0.0), qty(cols, 0.0);
  for (int j = 0; j < cols; ++j) {
    double norm = 0;
    for (int i = 0; i < rows; ++i) norm += h[i * cols + j] * h[i * cols + j];
    r[j * cols + j] = std::sqrt(norm);
    for (int i = 0; i < rows; ++i) h[i * cols + j] /= r[j * cols + j];
    // Takes the direction just finished out of every later column at once, so the next norm is
    // computed on what is left; this keeps rounding errors smaller than projecting from the
    // original columns.
    for (int l = j + 1; l < cols; ++l) {
      double dot = 0;
      for (int i = 0; i < rows; ++i) dot += h[i * cols + j] * h[i * cols + l];
      r[j * cols + l] = dot;
      for (int i = 0; i < rows; ++i) h[i * cols + l] -= dot * h[i * cols + j];
    }
    for (int i = 0; i < rows; ++i) qty[j] += h[i * cols + j] * y[i];
    // The part of y already explained is removed before the next column is projected, for the same
    // reason.
    for (int i = 0; i < rows; ++i) y[i] -= qty[j] * h[i * cols + j];
  }
  std::vector<double> theta(cols);
  // Back substitution has to run from the last unknown, as each row of r involves only itself and
  // later ones.
  for (int j = cols - 1; j >= 0; --j) {
    double sum = qty[j];
    for (int l = j + 1; l < cols; ++l) sum -= r[j * cols + l] * theta[l];
    theta[j] = sum / r[j * cols + j];
  }
  return theta;
}

TEST_F(LumiskRunTest, BlockUpdateAgreesWithADirectSolveAtEveryOrder) {
  LumiskFields fields;
  fields.model_one = false;
  Generate(fields);
  const EstimationResult run = Run(fields);
  ASSERT_EQ(run.outcome, RunOutcome::kPresented);
  // The signals of both passes, rebuilt from the signal files; the CARMA pass
  // takes its noise estimate as read back from "e_CARMA.txt".
  const int n = fields.length, rows = n - kFirstRow;
  const std::vector<double> mseq = Numbers(dir_ / kMSequenceFileName);
  LumiskRecords car;
  car.u.assign(mseq.begin() + fields.start, mseq.begin() + fields.start + n);
  car.y = SimulatePlant(PlantOf(false), car.u, Numbers(dir_ / kWhiteNoiseFileName));
  LumiskRecords carma{car.y, car.u, Numbers(dir_ / "e_CARMA.txt")};
  // Only the copies in carma lose their first ten samples; the CAR pass keeps the true ones as
  // history for its first rows.
  for (int k = 0; k < kFirstRow; ++k) carma.y[k] = carma.u[k] = 0.0;

  for (const LumiskRecords* records : {&car, &carma}) {
    const int m = records == &car ? 2 : 3;
    SCOPED_TRACE(m);
    // A separate folder keeps whatever the repeated fit writes away from the files of the run.
    TempDir elsewhere;
    RunFiles files(elsewhere.path());
    RunTables tables(n, false);
    const OrderFit fit = FitOrderRecursive(*records, m, tables, files);
    // The run's own fit, to the last digit.
    EXPECT_EQ(fit.best_theta, (m == 2 ? run.car : run.carma).best_theta);
    // Makes sure the loop below goes past order 1 at least twice, where the estimates come from
    // the block update.
    ASSERT_GE(fit.orders_tried, 3);
    const std::vector<double> targets(records->y.begin() + kFirstRow, records->y.end());
    for (int order = 1; order <= fit.orders_tried; ++order) {
      SCOPED_TRACE(order);
      const int cols = m * order;
      std::vector<double> h(rows * cols);
      for (int i = 0; i < rows; ++i) {
        for (int j = 1; j <= order; ++j) {
          // Row i predicts sample 10 + i from earlier ones: for i = 0 and lag 2 it takes sample 8.
          // The column order -y, u, e matches the layout of theta.
          const int t = kFirstRow + i - j;
          h[i * cols + m * (j - 1)] = -records->y[t];
          h[i * cols + m * (j - 1) + 1] = records->u[t];
          if (m == 3) h[i * cols + m * (j - 1) + 2] = records->e[t];
        }
      }
      const std::vector<double> direct = QrSolve(h, targets, rows, cols);
      // theta_of_order counts from zero while aic is indexed by the order itself. The rejected
      // last order is checked as well.
      const std::vector<double>& theta = fit.theta_of_order[order - 1];
      ASSERT_EQ(theta.size(), direct.size());
      for (int i = 0; i < cols; ++i) EXPECT_NEAR(theta[i], direct[i], 1e-8) << i;
      double loss = 0;
      for (int i = 0; i < rows; ++i) {
        double fitted = 0;
        for (int c = 0; c < cols; ++c) fitted += h[i * cols + c] * direct[c];
        loss += (targets[i] - fitted) * (targets[i] - fitted);
      }
      // One more order adds m * m to the criterion, 4 for CAR and 9 for CARMA. With 590 rows an
      // order is therefore worth keeping only if it cuts the loss by more than a factor of
      // 10^(4/590), about 1.5 per cent, or 10^(9/590), about 3.5 per cent.
      EXPECT_NEAR(fit.aic[order], rows * std::log10(loss / rows) + m * m * order, 1e-7);
    }
  }
}

TEST_F(LumiskRunTest, SingularRegressionCompletesWithAWarning) {
  Generate();
  // An input that is zero throughout: the u column of every lag vanishes.
  WriteFile(dir_ / kMSequenceFileName, [] {
    std::string text;
    for (int i = 0; i < 1023; ++i) text += "  0 ";
    return text;
  }());
  const EstimationResult result = Run();
  EXPECT_EQ(result.outcome, RunOutcome::kPresented);
  EXPECT_THAT(result.warning, HasSubstr("singular in the CAR"));
  EXPECT_EQ(result.chart.size(), 1800u);
}

TEST_F(LumiskRunTest, ResultsFileThatCannotBeCreated) {
  struct Case {
    int m;
    RunOutcome outcome;
  } cases[] = {
      {2, RunOutcome::kPresented},  // the CAR report is skipped, the run goes on
      {3, RunOutcome::kEndedEarly},  // no CARMA report: no panes, no chart
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.m);
    TempDir dir;
    LumiskFields fields;
    ASSERT_TRUE(PressWhiteNoise(dir.path(), fields, sink_));
    ASSERT_TRUE(PressMSequence(dir.path(), fields, sink_));
    const std::string blocked = ResultsFileName(true, c.m);
    // A directory that already bears the report's name makes creating the file fail, without
    // relying on access rights.
    std::filesystem::create_directory(dir / blocked);
    const EstimationResult result = RunEstimation(dir.path(), fields, sink_);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_THAT(result.unwritten, ElementsAre(blocked + ": cannot create the file"));
    // 5 - m turns 2 into 3 and 3 into 2: the report of the other pass must be written in both
    // cases.
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / ResultsFileName(true, 5 - c.m)));
    EXPECT_EQ(result.panes.estimates.empty(), c.m == 3);
    EXPECT_THAT(sink_.messages, ::testing::IsEmpty());
  }
}

TEST_F(LumiskRunTest, NoiseEstimateThatCannotBeReadBackEndsTheRunAfterTheCarReport) {
  Generate();
  // Blocks the noise estimate that the CARMA pass takes as input. What exists afterwards shows the
  // order of work: the CAR report comes before this file, the CARMA report and the table after it.
  std::filesystem::create_directory(dir_ / "e_CARMA.txt");
  const EstimationResult result = Run();
  EXPECT_EQ(result.outcome, RunOutcome::kEndedEarly);
  EXPECT_EQ(result.end_reason, "e_CARMA.txt: cannot create the file");
  EXPECT_TRUE(std::filesystem::is_regular_file(dir_ / ResultsFileName(true, 2)));
  EXPECT_FALSE(std::filesystem::exists(dir_ / ResultsFileName(true, 3)));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "ZZZ.txt"));
  EXPECT_TRUE(result.panes.estimates.empty());
  EXPECT_TRUE(result.chart.empty());
  EXPECT_THAT(sink_.messages, ::testing::IsEmpty());
}

TEST_F(LumiskRunTest, ChineseFileNamesAndTextsAreGbkByDefault) {
  Generate();
  // Overrides the fixture's UTF-8 setting until the test ends and has to precede Run. The signal
  // files were written before it, but their names are plain ASCII and are found under either
  // encoding.
  ScopedEnv gbk("SYSID_ENCODING", nullptr);
  ASSERT_EQ(Run().outcome, RunOutcome::kPresented);
  const std::string text =
      ReadFile(dir_ / EncodeText(ResultsFileName(true, 3), Encoding::kGbk));
  EXPECT_THAT(text, ::testing::StartsWith(EncodeText("AIC最终辨识结果为：\n", Encoding::kGbk)));
  EXPECT_THAT(text, HasSubstr(EncodeText("AIC值：\n", Encoding::kGbk)));
}

TEST_F(LumiskRunTest, ButtonsWriteTheSignalFiles) {
  LumiskFields fields;
  fields.register_length = 8;
  EXPECT_TRUE(PressMSequence(dir_.path(), fields, sink_));
  // A press stores the length it generated, 2^8 - 1 = 255, in the caller's fields.
  EXPECT_EQ(fields.mseq_length, 255);
  EXPECT_EQ(Numbers(dir_ / kMSequenceFileName).size(), 255u);
  const std::string written = ReadFile(dir_ / kMSequenceFileName);
  for (int n : {14, 0, 31, INT_MIN}) {
    SCOPED_TRACE(n);
    fields.register_length = n;  // no feedback rule: refused, Mlen and the file stay
    sink_.messages.clear();
    SignalField refused = SignalField::kNone;
    EXPECT_FALSE(PressMSequence(dir_.path(), fields, sink_, &refused));
    EXPECT_EQ(refused, SignalField::kRegisterLength);
    EXPECT_EQ(fields.mseq_length, 255);
    EXPECT_THAT(sink_.messages,
                ElementsAre("the register length n must be 1 to 13, not " + std::to_string(n)));
    EXPECT_EQ(ReadFile(dir_ / kMSequenceFileName), written);
  }
  fields.register_length = 8;
  sink_.messages.clear();

  // The white noise refuses its fields in the order of the dialog.
  struct Refusal {
    LumiskFields fields;
    SignalField field;
  } refusals[] = {
      {{.mean = std::numeric_limits<double>::quiet_NaN(), .variance = -1}, SignalField::kMean},
      {{.variance = -1e-9, .length = 0}, SignalField::kVariance},
      {{.length = 0}, SignalField::kLength},
      {{.length = 8192}, SignalField::kLength},
      {{.length = INT_MAX}, SignalField::kLength},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(static_cast<int>(r.field));
    RecordingSink sink;
    SignalField refused = SignalField::kNone;
    EXPECT_FALSE(PressWhiteNoise(dir_.path(), r.fields, sink, &refused));
    EXPECT_EQ(refused, r.field);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_THAT(sink.messages[0], ::testing::StartsWith(FieldName(r.field)));
    // Holds only because the white-noise button has not yet succeeded in this folder, so the valid
    // press has to stay below this loop.
    EXPECT_FALSE(std::filesystem::exists(dir_ / kWhiteNoiseFileName));
  }

  fields.length = 37;
  EXPECT_TRUE(PressWhiteNoise(dir_.path(), fields, sink_));
  const std::vector<double> noise = Numbers(dir_ / kWhiteNoiseFileName);
  // A second call must yield the same sequence, so the generator may not carry state over from one
  // call to the next. The tolerance 5e-13 is half a unit of the twelfth decimal.
  const std::vector<double> expected = WhiteNoiseValues(37, 0.0, 0.1);
  ASSERT_EQ(noise.size(), expected.size());
  for (std::size_t i = 0; i < noise.size(); ++i) EXPECT_NEAR(noise[i], expected[i], 5e-13);

  struct Case {
    const char* file;
    const char* message;
  } cases[] = {
      {kWhiteNoiseFileName, "cannot open the file :WhiteNoise2.txt\n"},
      {kMSequenceFileName, "cannot open the file :MSerials.txt\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    std::filesystem::create_directory(dir / c.file);
    RecordingSink sink;
    LumiskFields defaults;
    // Set to 0 so that the 1023 checked below can only come from the press. The length is stored
    // even when the file cannot be written, unlike with a refused register length, which leaves it
    // alone.
    defaults.mseq_length = 0;
    // Comparing through std::string compares characters; two const char pointers would be compared
    // by address.
    const bool written = c.file == std::string(kWhiteNoiseFileName)
                             ? PressWhiteNoise(dir.path(), defaults, sink)
                             : PressMSequence(dir.path(), defaults, sink);
    EXPECT_FALSE(written);
    EXPECT_THAT(sink.messages, ElementsAre(c.message));
    if (c.file == std::string(kMSequenceFileName)) {
      EXPECT_EQ(defaults.mseq_length, 1023);
    }
  }
}

}  // namespace
}  // namespace sysid::lumisk
