#include "korvane.h"

#include <omp.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "matrix.h"
#include "signal_file.h"
#include "signal_generators.h"
#include "testing/temp_dir.h"
#include "text.h"

namespace sysid::korvane {
namespace {

using ::sysid::testing::ReadFile;
using ::sysid::testing::ScopedEnv;
using ::sysid::testing::SignalText;
using ::sysid::testing::SplitLines;
using ::sysid::testing::TempDir;
using ::sysid::testing::WriteFile;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

using Method = KorvaneResult (*)(const std::filesystem::path&, int, int);

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Collects what a run shows.
class RecordingSink : public MessageSink {
 public:
  void Show(std::string_view text) override { shown.emplace_back(text); }
  std::vector<std::string> shown;
};

class KorvaneTest : public ::testing::Test {
 protected:
  // The signal files as the run button writes them.
  void WriteSignals(int length, double variance = 0.1, int register_length = 10) {
    WriteFile(dir_ / kMSequenceFileName, FormatMSequence(MSequenceValues(register_length)));
    WriteFile(dir_ / kWhiteNoiseFileName, FormatWhiteNoise(WhiteNoiseValues(length, 0.0, variance)));
  }
  KorvaneResult RunButton(const KorvaneFields& fields) {
    KorvaneRunOutcome outcome = KorvaneRun(dir_.path(), fields, sink_);
    EXPECT_TRUE(outcome.result.has_value());
    return outcome.result.value_or(KorvaneResult{});
  }
  std::vector<std::string> Lines(const char* name) { return SplitLines(ReadFile(dir_ / name)); }
  std::vector<std::string> LinesStartingWith(const char* name, const std::string& head) {
    std::vector<std::string> found;
    for (const std::string& line : Lines(name)) {
      if (line.starts_with(head)) found.push_back(line);
    }
    return found;
  }
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  ScopedEnv utf8_{"SYSID_ENCODING", "UTF-8"};
  TempDir dir_;
  RecordingSink sink_;
};

std::string Record(double value) { return StrFormat("%12.6f  ", value); }

// The number after "=" in a line such as "AIC3=   40.057194" or "a[2]= 0.8".
double ValueAfter(const std::string& text, const std::string& key) {
  const std::size_t at = text.find(key + "=");
  EXPECT_NE(at, std::string::npos) << key << " in " << text;
  return at == std::string::npos ? kNaN : std::stod(text.substr(at + key.size() + 1));
}

// Regression rows and targets of a fit.
struct Regression {
  std::vector<std::vector<double>> rows;
  std::vector<double> targets;
};

// The order recursion's rows k = 10 .. N-1, lag pairs (-z, u) interleaved.
Regression OrderRegression(const PlantRecords& d, int order) {
  Regression g;
  for (std::size_t k = 10; k < d.z.size(); ++k) {
    std::vector<double> h;
    for (int j = 1; j <= order; ++j) {
      h.push_back(-d.z[k - j]);
      h.push_back(d.u[k - j]);
    }
    g.rows.push_back(h);
    g.targets.push_back(d.z[k]);
  }
  return g;
}

// The pure AIC search's rows k = 6 .. N-5: -z(k-1) .. -z(k-na), u(k-1) .. u(k-nb).
Regression PairRegression(const PlantRecords& d, int na, int nb) {
  Regression g;
  for (std::size_t k = 6; k + 4 < d.z.size(); ++k) {
    std::vector<double> h;
    for (int j = 1; j <= na; ++j) h.push_back(-d.z[k - j]);
    for (int j = 1; j <= nb; ++j) h.push_back(d.u[k - j]);
    g.rows.push_back(h);
    g.targets.push_back(d.z[k]);
  }
  return g;
}

// theta minimising |z - H theta|^2 + ridge |theta|^2, by Gaussian elimination
// on the normal equations in long double; `loss` receives |z - H theta|^2.
// Recursive least squares from theta = 0 and P = 10^6 I ends at the solution
// with ridge 10^-6.
std::vector<double> DirectSolve(const Regression& g, long double ridge = 0.0L,
                                double* loss = nullptr) {
  const int q = static_cast<int>(g.rows[0].size());
  std::vector<long double> a(q * (q + 1), 0.0L);
  for (int i = 0; i < q; ++i) a[i * (q + 1) + i] = ridge;
  for (std::size_t r = 0; r < g.rows.size(); ++r) {
    const std::vector<double>& h = g.rows[r];
    for (int i = 0; i < q; ++i) {
      for (int j = 0; j < q; ++j) a[i * (q + 1) + j] += static_cast<long double>(h[i]) * h[j];
      a[i * (q + 1) + q] += static_cast<long double>(h[i]) * g.targets[r];
    }
  }
  for (int c = 0; c < q; ++c) {
    int pivot = c;
    for (int r = c + 1; r < q; ++r) {
      if (std::fabs(a[r * (q + 1) + c]) > std::fabs(a[pivot * (q + 1) + c])) pivot = r;
    }
    for (int j = 0; j <= q; ++j) std::swap(a[c * (q + 1) + j], a[pivot * (q + 1) + j]);
    for (int r = 0; r < q; ++r) {
      if (r == c) continue;
      const long double f = a[r * (q + 1) + c] / a[c * (q + 1) + c];
      for (int j = c; j <= q; ++j) a[r * (q + 1) + j] -= f * a[c * (q + 1) + j];
    }
  }
  std::vector<double> theta(q);
  for (int i = 0; i < q; ++i) theta[i] = static_cast<double>(a[i * (q + 1) + q] / a[i * (q + 1) + i]);
  if (loss != nullptr) {
    long double sum = 0.0L;
    for (std::size_t r = 0; r < g.rows.size(); ++r) {
      long double fitted = 0.0L;
      for (int i = 0; i < q; ++i) fitted += static_cast<long double>(g.rows[r][i]) * theta[i];
      sum += (g.targets[r] - fitted) * (g.targets[r] - fitted);
    }
    *loss = static_cast<double>(sum);
  }
  return theta;
}

// The records of a run with register length 10, variance 0.1, N and p.
PlantRecords RunRecords(int length, int skip) {
  const std::vector<int> mseq = MSequenceValues(10);
  PlantRecords d;
  d.u.assign(mseq.begin() + skip, mseq.begin() + skip + length);
  // The noise as the methods read it back from the file.
  const TempDir dir;
  WriteFile(dir / "noise.txt", FormatWhiteNoise(WhiteNoiseValues(length, 0.0, 0.1)));
  d.e = ReadSignalFile(dir / "noise.txt", length).values;
  d.z = SimulatePlant(d.u, d.e);
  return d;
}

TEST(SimulatePlant, ValuesBeforeTimeZeroCountAsZero) {
  const std::vector<double> u = {1, -1, 1, 1, -1, -1, 1}, e = {0.3, -0.2, 0.05, 0.4, -0.1, 0.2, 0.01};
  const std::vector<double> z = SimulatePlant(u, e);
  EXPECT_EQ(z[0], e[0]);
  EXPECT_EQ(z[1], 1.185 * e[0] + 1.08 * u[0] + e[1]);
  EXPECT_EQ(z[6], 1.185 * z[5] - 0.814 * z[4] + 0.518 * z[3] - 0.349 * z[2] + 0.117 * z[1] +
                      1.08 * u[5] - 0.745 * u[4] + 0.475 * u[3] - 0.253 * u[2] + 0.123 * u[1] + e[6]);
}

TEST_F(KorvaneTest, EachMethodReadsAndRecordsItsDataSet) {
  struct Case {
    Method method;
    int start, skip;
    const char *u, *e, *z;
    std::size_t lines;
  } cases[] = {
      {OrderRecursionAic, 63, 63, "u_aic.txt", "e_aic.txt", "z_aic.txt", 590},
      {OrderRecursionAic, 0, 0, "u_aic.txt", "e_aic.txt", "z_aic.txt", 590},
      {FTestSearch, 63, 0, "u_f.txt", "e_f.txt", "z_f.txt", 590},
      {PureAicSearch, 63, 63, "u.txt", "e.txt", "z.txt", 600},
  };
  const std::vector<int> mseq = MSequenceValues(10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.u + std::string(" p=") + std::to_string(c.start));
    WriteSignals(600);
    const std::vector<double> noise = ReadSignalFile(dir_ / kWhiteNoiseFileName, 600).values;
    ASSERT_TRUE(c.method(dir_.path(), 600, c.start).completed);
    const std::vector<std::string> u = Lines(c.u), e = Lines(c.e), z = Lines(c.z);
    ASSERT_EQ(u.size(), c.lines);
    ASSERT_EQ(e.size(), c.lines);
    ASSERT_EQ(z.size(), c.lines);
    for (std::size_t i = 0; i < c.lines; ++i) {
      ASSERT_EQ(u[i], Record(mseq[c.skip + i])) << i;
      ASSERT_EQ(e[i], Record(noise[i])) << i;
    }
    EXPECT_EQ(z[0], Record(noise[0]));
    EXPECT_EQ(z[1], Record(1.185 * noise[0] + 1.08 * mseq[c.skip] + noise[1]));
  }
}

TEST_F(KorvaneTest, InputTheFileDoesNotHoldReadsAsZero) {
  struct Case {
    std::string mseq;
    int start;
    int values;  // how many input values come from the file
  } cases[] = {
      {FormatMSequence(std::vector<int>(100, 1)), 63, 37},
      {"1 -1 1 x 1 1", 0, 3},  // the reading stops at a token that is not a number
      {FormatMSequence(MSequenceValues(10)), INT_MAX - 1000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values);
    WriteSignals(600);
    WriteFile(dir_ / kMSequenceFileName, c.mseq);
    const KorvaneResult result = OrderRecursionAic(dir_.path(), 600, c.start);
    EXPECT_TRUE(result.completed);
    const std::vector<std::string> u = Lines("u_aic.txt");
    ASSERT_EQ(u.size(), 590u);
    for (int i = 0; i < 590; ++i) {
      if (i < c.values) {
        ASSERT_NE(u[i], Record(0.0)) << i;
      } else {
        ASSERT_EQ(u[i], Record(0.0)) << i;
      }
    }
  }
}

TEST(Criteria, AsDefined) {
  // J/s = 0.1 and 0.01: the logarithms are exact.
  EXPECT_EQ(AicOfOrder(59.0, 590, 3), 12.0);
  EXPECT_EQ(AicOfOrder(0.04, 4, 2), 4.0);
  EXPECT_EQ(AicOfOrder(0.4, 4, 1), 4.0);
  EXPECT_EQ(AicOfPair(59.0, 590, 2, 5), 14.0);
  EXPECT_EQ(FStatistic(3.0, 2.0, 100, 3), 24.0);  // degrees of freedom 100 - 6 + 2
}

TEST(ChooseAicOrder, StopsAtTheFirstCriterionNotBelowTheBest) {
  struct Case {
    std::vector<double> aic;
    int selected, last;
  } cases[] = {
      {{106.8, 52.1, 40.0, 17.5, 7.9, 11.7}, 5, 6},
      {{3.0, 4.0, 1.0}, 1, 2},  // a later fall is never reached
      {{4.0, 4.0}, 1, 2},       // a tie stops
      {{5.0, 4.0, kNaN, 1.0}, 2, 3},
      {{kNaN, 1.0}, 1, 2},
      {{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.aic));
    const AicOrderChoice choice = ChooseAicOrder(c.aic);
    EXPECT_EQ(choice.selected, c.selected);
    EXPECT_EQ(choice.last, c.last);
  }
}

TEST(ChooseFTestOrder, HighestOrderAboveThree) {
  struct Case {
    std::vector<double> t;  // t(2) .. t(10)
    int selected;
  } cases[] = {
      {{1, 2, 3, 0, 0, 0, 0, 0, 0}, 1},
      {{5, 3.0, 1, 1, 1, 1, 1, 1, 1}, 2},  // exactly 3.0 does not select
      {{1, 1, 1, 4, 2, 1, 9, 1, 1}, 8},    // t(5) > 3, t(6) < 3, t(8) > 3
      {{1, 1, 1, 1, 1, 1, 1, 1, kInf}, 10},
      {{4, kNaN, 1, 1, 1, 1, 1, 1, 1}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.t));
    EXPECT_EQ(ChooseFTestOrder(c.t), c.selected);
  }
}

TEST(ChoosePureAicPair, LeastCriterionEarliestOnTies) {
  struct Case {
    std::vector<double> table;
    int selected;
  } cases[] = {
      {{5, 4, 3, 2, 3, 2}, 3},  // the tie keeps the pair met first
      {{kNaN, 7, kNaN, 6}, 3},
      {{99999.0, 1e6, kNaN}, 0},  // none below 99999: pair (1, 1)
      {{-3, -4}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.table));
    EXPECT_EQ(ChoosePureAicPair(c.table), c.selected);
  }
}

TEST(CurvePoint, TruncatesTowardZeroAndMapsWhatIntCannotHold) {
  struct Case {
    double value;
    int point;
  } cases[] = {
      {1.99, 1},     {-1.99, -1},          {kNaN, 0},
      {1e300, INT_MAX}, {-kInf, INT_MIN}, {2147483647.9, INT_MAX},
      {-2147483648.5, INT_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(CurvePoint(c.value), c.point);
  }
  EXPECT_EQ(SignedRoot(6.25), 2.5);
  EXPECT_EQ(SignedRoot(-6.25), -2.5);
}

TEST(RaiseOrders, AgreesWithADirectSolveAtEveryOrder) {
  const PlantRecords d = RunRecords(600, 63);
  const OrderFits fits = RaiseOrders(d, [](const std::vector<double>&) { return true; });
  ASSERT_EQ(fits.thetas.size(), 10u);
  EXPECT_FALSE(fits.singular);
  for (int order = 1; order <= 10; ++order) {
    SCOPED_TRACE(order);
    const std::vector<double> direct = DirectSolve(OrderRegression(d, order));
    ASSERT_EQ(fits.thetas[order - 1].size(), direct.size());
    for (std::size_t i = 0; i < direct.size(); ++i) {
      EXPECT_NEAR(fits.thetas[order - 1][i], direct[i], 1e-8) << i;
    }
  }
  // A refusal after order 3 ends the recursion there.
  const OrderFits stopped =
      RaiseOrders(d, [](const std::vector<double>& losses) { return losses.size() < 3; });
  EXPECT_EQ(stopped.losses.size(), 3u);
  EXPECT_EQ(stopped.losses, std::vector<double>(fits.losses.begin(), fits.losses.begin() + 3));
}

// The pure AIC search's fit of one pair as the general product gives it:
// recursive least squares from theta = 0 and P = 10^6 I, every product by
// matmul, then the loss of the final theta over the rows k = 6 .. N-5.
std::vector<double> FitPairByMatmul(const PlantRecords& d, int na, int nb, double* loss) {
  const int n = na + nb;
  const int rows = static_cast<int>(d.z.size()) - 10;
  std::vector<double> h_all(static_cast<std::size_t>(rows) * n);
  for (int r = 0; r < rows; ++r) {
    for (int j = 1; j <= na; ++j) h_all[r * n + j - 1] = -d.z[r + 6 - j];
    for (int j = 1; j <= nb; ++j) h_all[r * n + na + j - 1] = d.u[r + 6 - j];
  }
  std::vector<double> theta(n, 0.0), p(n * n, 0.0), hp(n), ph(n), gain(n), kh(n * n), ikh(n * n),
      next_p(n * n);
  for (int i = 0; i < n; ++i) p[i * n + i] = 1000000.0;
  for (int r = 0; r < rows; ++r) {
    const double* h = &h_all[r * n];
    double hph = 0.0, prediction = 0.0;
    matmul(h, p.data(), 1, n, n, hp.data());
    matmul(hp.data(), h, 1, n, 1, &hph);
    const double gamma = 1 / (1 + hph);
    matmul(p.data(), h, n, n, 1, ph.data());
    for (int i = 0; i < n; ++i) gain[i] = ph[i] * gamma;
    matmul(gain.data(), h, n, 1, n, kh.data());
    for (int i = 0; i < n * n; ++i) ikh[i] = (i % (n + 1) == 0 ? 1.0 : 0.0) - kh[i];
    matmul(ikh.data(), p.data(), n, n, n, next_p.data());
    p.swap(next_p);
    matmul(h, theta.data(), 1, n, 1, &prediction);
    const double error = d.z[r + 6] - prediction;
    for (int i = 0; i < n; ++i) theta[i] = theta[i] + gain[i] * error;
  }
  std::vector<double> residual(rows);
  for (int r = 0; r < rows; ++r) {
    double fitted = 0.0;
    matmul(&h_all[r * n], theta.data(), 1, n, 1, &fitted);
    residual[r] = d.z[r + 6] - fitted;
  }
  matmul(residual.data(), residual.data(), 1, rows, 1, loss);
  return theta;
}

// The fixed-size fits, some of them four pairs of a size side by side, give
// every pair the bits of its own fit by the general product: a short record,
// the dialog's default, and one long enough to be spread over the threads.
TEST(FitEveryPair, EachPairHasTheBitsOfItsFitByTheGeneralProduct) {
  const std::vector<int> mseq = MSequenceValues(13);
  for (const int length : {20, 600, 2500}) {
    SCOPED_TRACE(length);
    PlantRecords d;
    d.u.assign(mseq.begin() + 7, mseq.begin() + 7 + length);
    d.e = WhiteNoiseValues(length, 0.0, 0.5);
    d.z = SimulatePlant(d.u, d.e);
    const PairTable table = FitEveryPair(d);
    for (int na = 1; na <= 5; ++na) {
      for (int nb = 1; nb <= 5; ++nb) {
        SCOPED_TRACE(::testing::Message() << "na=" << na << " nb=" << nb);
        double loss = 0.0;
        const std::vector<double> theta = FitPairByMatmul(d, na, nb, &loss);
        const int pair = (na - 1) * 5 + (nb - 1);
        ASSERT_EQ(table.thetas[pair].size(), theta.size());
        EXPECT_EQ(std::memcmp(table.thetas[pair].data(), theta.data(), theta.size() * sizeof(double)), 0);
        const double aic = AicOfPair(loss, length - 10, na, nb);
        EXPECT_EQ(std::memcmp(&table.aic[pair], &aic, sizeof aic), 0);
      }
    }
  }
}

// The pairs are fitted on several threads: the table is the same to the bit
// with one thread, with all, and inside parallel regions of the caller's,
// and each pair's entry is its own fit (na + nb estimates).
TEST(FitEveryPair, TheSameTableWhateverTheThreads) {
  // A record long enough to be spread over the threads.
  const std::vector<int> mseq = MSequenceValues(13);
  PlantRecords d;
  d.u.assign(mseq.begin(), mseq.begin() + 3000);
  d.e = WhiteNoiseValues(3000, 0.0, 0.1);
  d.z = SimulatePlant(d.u, d.e);
  const int all_threads = omp_get_max_threads();
  omp_set_num_threads(1);
  const PairTable one = FitEveryPair(d);
  omp_set_num_threads(std::max(all_threads, 4));
  const PairTable many = FitEveryPair(d);
  PairTable nested, nested_alone;
#pragma omp parallel num_threads(2)
  {
#pragma omp single
    nested = FitEveryPair(d);
  }
#pragma omp parallel num_threads(1)
  nested_alone = FitEveryPair(d);
  omp_set_num_threads(all_threads);
  ASSERT_EQ(one.aic.size(), 25u);
  for (const PairTable* other : {&many, static_cast<const PairTable*>(&nested),
                                 static_cast<const PairTable*>(&nested_alone)}) {
    EXPECT_EQ(std::memcmp(one.aic.data(), other->aic.data(), 25 * sizeof(double)), 0);
    EXPECT_EQ(one.thetas, other->thetas);
  }
  for (int pair = 0; pair < 25; ++pair) {
    EXPECT_EQ(one.thetas[pair].size(), static_cast<std::size_t>(pair / 5 + pair % 5 + 2)) << pair;
  }
}

TEST_F(KorvaneTest, OrderRecursionStopsAtTheRiseAndWritesTheAcceptedOrder) {
  const KorvaneResult result = RunButton({});
  ASSERT_TRUE(result.completed);
  EXPECT_THAT(result.warning, IsEmpty());
  const std::string summary = ReadFile(dir_ / "sita_aic.txt");
  EXPECT_THAT(summary, StartsWith("AIC最终辨识结果sita[]为：\n\nna=5\nnb=5\n\n       a[i]              b[i]\n"
                                  "a[1]= -1.183013   b[1]=  1.089561\n"));

  // The criterion falls to order 5 and rises at order 6: six listed, six drawn.
  const std::vector<std::string> aic = LinesStartingWith("sita_aic.txt", "AIC");
  ASSERT_EQ(aic.size(), 7u);  // the heading, then AIC1 .. AIC6
  ASSERT_EQ(result.curve.size(), 6u);
  for (int n = 1; n <= 6; ++n) {
    const double value = ValueAfter(aic[n], "AIC" + std::to_string(n));
    EXPECT_NEAR(result.curve[n - 1], value * 20000, 1.0) << n;
  }
  EXPECT_GT(ValueAfter(aic[6], "AIC6"), ValueAfter(aic[5], "AIC5"));

  // The estimates of order 5, written and shown, are those of the direct solve.
  const std::vector<double> direct = DirectSolve(OrderRegression(RunRecords(600, 63), 5));
  EXPECT_EQ(LinesStartingWith("sita_aic.txt", "a[").size(), 5u);
  for (int i = 1; i <= 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(ValueAfter(summary, StrFormat("a[%d]", i)), direct[2 * i - 2], 1e-6);
    EXPECT_NEAR(ValueAfter(summary, StrFormat("b[%d]", i)), direct[2 * i - 1], 1e-6);
    EXPECT_NEAR(ValueAfter(result.estimate_pane, StrFormat("a%d", i)), direct[2 * i - 2], 1e-6);
    EXPECT_NEAR(ValueAfter(result.error_pane, StrFormat("b%d", i)),
                std::fabs(direct[2 * i - 1] - PlantB(i)), 1e-6);
  }
  EXPECT_EQ(result.reference_pane,
            "模型参数：\na1=-1.185\na2=0.814\na3=-0.518\na4=0.349\na5=-0.117"
            "\nb1=1.080\nb2=-0.745\nb3=0.475\nb4=-0.253\nb5=0.123");
  EXPECT_THAT(result.estimate_pane, StartsWith("辨识参数：\na1=-1.183013\na2="));
  EXPECT_THAT(result.error_pane, StartsWith("辨识误差：\na1=0.001987\n"));
}

TEST_F(KorvaneTest, FTestEvaluatesEveryOrderAndKeepsTheHighestAboveThree) {
  // N = 40 from the first M-sequence value: t(2) > 3, t(3) .. t(6) < 3 and
  // t(7) > 3 select order 7, above the plant's five.
  const KorvaneResult result = RunButton({.length = 40, .start = 0, .method = kFTestIndex});
  ASSERT_TRUE(result.completed);
  const std::string summary = ReadFile(dir_ / "sita_f.txt");
  EXPECT_THAT(summary, StartsWith("AIC最终辨识结果sita[]为：\n\nna=7\nnb=7\n"));
  EXPECT_EQ(LinesStartingWith("sita_f.txt", "a[").size(), 7u);
  const std::vector<std::string> t_lines = LinesStartingWith("sita_f.txt", "t");
  ASSERT_EQ(t_lines.size(), 9u);
  for (int i = 1; i <= 9; ++i) EXPECT_THAT(t_lines[i - 1], StartsWith(StrFormat("t%d=   ", i)));
  EXPECT_GT(ValueAfter(t_lines[0], "t1"), 3.0);
  EXPECT_LT(ValueAfter(t_lines[4], "t5"), 3.0);
  EXPECT_GT(ValueAfter(t_lines[5], "t6"), 3.0);

  // The t file: t(7) first, then t(2) .. t(10), as the summary lists them.
  const std::vector<std::string> t_file = Lines("t_f.txt");
  ASSERT_EQ(t_file.size(), 10u);
  EXPECT_EQ(t_file[0], t_file[6]);
  for (int i = 1; i <= 9; ++i) {
    EXPECT_NEAR(std::stod(t_file[i]), ValueAfter(t_lines[i - 1], StrFormat("t%d", i)), 1e-6);
  }

  // Orders above five: the plant's coefficient 0, the error the estimate itself.
  EXPECT_THAT(result.reference_pane, HasSubstr("\na5=-0.117\na6=0.000\na7=0.000\nb1=1.080"));
  EXPECT_THAT(result.reference_pane, HasSubstr("\nb6=0.000\nb7=0.000"));
  EXPECT_NEAR(ValueAfter(result.error_pane, "a6"), std::fabs(ValueAfter(summary, "a[6]")), 1e-6);
  EXPECT_NEAR(ValueAfter(result.error_pane, "b7"), std::fabs(ValueAfter(summary, "b[7]")), 1e-6);

  // The curve: the ten losses of the direct solves times 20000.
  ASSERT_EQ(result.curve.size(), 10u);
  EXPECT_GT(result.curve[0], result.curve[9]);
}

TEST_F(KorvaneTest, FTestWithNoStatisticAboveThreeSelectsOrderOne) {
  // A noise record that makes the output white noise: no lag explains it,
  // and with N = 440 t(2) .. t(10) all stay at or below 3.
  const int length = 440;
  const std::vector<int> u = MSequenceValues(10);
  const std::vector<double> white = WhiteNoiseValues(length, 0.0, 0.1);
  std::vector<double> noise(length);
  for (int k = 0; k < length; ++k) {
    double plant = 0.0;
    for (int j = 1; j <= 5 && j <= k; ++j) plant += -PlantA(j) * white[k - j] + PlantB(j) * u[k - j];
    noise[k] = white[k] - plant;
  }
  WriteFile(dir_ / kMSequenceFileName, FormatMSequence(u));
  WriteFile(dir_ / kWhiteNoiseFileName, SignalText(noise));
  const KorvaneResult result = FTestSearch(dir_.path(), length, 0);
  ASSERT_TRUE(result.completed);
  const std::vector<std::string> t_lines = LinesStartingWith("sita_f.txt", "t");
  ASSERT_EQ(t_lines.size(), 9u);
  for (int i = 1; i <= 9; ++i) EXPECT_LE(ValueAfter(t_lines[i - 1], StrFormat("t%d", i)), 3.0);
  const std::string summary = ReadFile(dir_ / "sita_f.txt");
  EXPECT_THAT(summary, StartsWith("AIC最终辨识结果sita[]为：\n\nna=1\nnb=1\n\n"
                                  "       a[i]              b[i]\na[1]="));
  EXPECT_EQ(LinesStartingWith("sita_f.txt", "a[").size(), 1u);
  const std::vector<std::string> t_file = Lines("t_f.txt");
  ASSERT_EQ(t_file.size(), 10u);
  EXPECT_EQ(t_file[0], Record(0.0));
  EXPECT_EQ(result.estimate_pane, StrFormat("辨识参数：\na1=%.6f\nb1=%.6f",
                                            ValueAfter(summary, "a[1]"), ValueAfter(summary, "b[1]")));
}

TEST_F(KorvaneTest, FTestIgnoresTheStartPosition) {
  std::string first[3];
  for (int start : {63, 0}) {
    WriteSignals(600);
    const KorvaneResult result = FTestSearch(dir_.path(), 600, start);
    ASSERT_TRUE(result.completed);
    const std::string files[3] = {ReadFile(dir_ / "sita_f.txt"), ReadFile(dir_ / "t_f.txt"),
                                  ReadFile(dir_ / "u_f.txt")};
    for (int i = 0; i < 3; ++i) {
      if (start == 63) first[i] = files[i];
      EXPECT_EQ(files[i], first[i]);
    }
  }
}

TEST_F(KorvaneTest, PureAicWritesTheBlockUpToTheSelectedPair) {
  // N = 60 selects the pair (2, 4).
  const KorvaneResult result = RunButton({.length = 60, .method = kPureAicIndex});
  ASSERT_TRUE(result.completed);
  EXPECT_THAT(result.warning, IsEmpty());

  std::vector<double> table;  // the whole criterion table, written as "aic"
  const std::vector<std::string> rows = Lines("aic.txt");
  ASSERT_EQ(rows.size(), 5u);
  for (const std::string& row : rows) {
    double v[5];
    ASSERT_EQ(std::sscanf(row.c_str(), "%lf %lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3], &v[4]), 5);
    table.insert(table.end(), v, v + 5);
  }

  // Every pair's criterion, and the estimates of the pair selected, as the
  // direct solve with the ridge of P = 10^6 I gives them.
  const PlantRecords d = RunRecords(60, 63);
  for (int na = 1; na <= 5; ++na) {
    for (int nb = 1; nb <= 5; ++nb) {
      double loss = 0.0;
      (void)DirectSolve(PairRegression(d, na, nb), 1e-6L, &loss);
      EXPECT_NEAR(table[(na - 1) * 5 + nb - 1], AicOfPair(loss, 50, na, nb), 2e-6) << na << nb;
    }
  }
  const std::vector<double> direct = DirectSolve(PairRegression(d, 2, 4), 1e-6L);
  const std::string sita = ReadFile(dir_ / "sita.txt");
  for (int i = 1; i <= 2; ++i) EXPECT_NEAR(ValueAfter(sita, StrFormat("a%d", i)), direct[i - 1], 1e-6);
  for (int j = 1; j <= 4; ++j) EXPECT_NEAR(ValueAfter(sita, StrFormat("b%d", j)), direct[j + 1], 1e-6);

  const std::string block = ReadFile(dir_ / "aic1.txt");
  std::string expected = "AIC值结果AIC[]为：\nna=2\nnb=4\nna|nb\t\t1\t\t2\t\t3\t\t4\t\t";
  for (int i = 1; i <= 2; ++i) {
    expected += StrFormat("\n %d\t", i);
    for (int j = 1; j <= 4; ++j) expected += StrFormat("%10.6f\t", table[(i - 1) * 5 + j - 1]);
  }
  EXPECT_EQ(block, expected);  // no line break at the end

  // The curve: all five entries of na = 1 and the first three of na = 2.
  ASSERT_EQ(result.curve.size(), 8u);
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(result.curve[i], std::sqrt(table[i]) * 50000, 1.0) << i;

  EXPECT_THAT(sita, StartsWith(StrFormat("AIC最终辨识结果sita[]为：\nna=      2\nnb=      4\n\nAIC=   "
                                         "%10.6f\n\na1=",
                                         table[8])));
  EXPECT_THAT(sita, HasSubstr("\nb1="));
  EXPECT_THAT(sita, HasSubstr("\nb4="));
  EXPECT_THAT(result.estimate_pane, HasSubstr("\na2="));
  EXPECT_THAT(result.estimate_pane, ::testing::Not(HasSubstr("\na3=")));
  EXPECT_THAT(result.reference_pane, ::testing::EndsWith("\nb3=0.475\nb4=-0.253"));
}

TEST_F(KorvaneTest, PureAicWithoutACriterionBelowTheStartKeepsAicMinAtIt) {
  // A noise value that is not a number makes every criterion not a number: no
  // pair is selected, (1, 1) stands in and AICmin keeps its starting value.
  WriteSignals(600);
  std::vector<double> noise(600, 0.01);
  noise[0] = kNaN;
  WriteFile(dir_ / kWhiteNoiseFileName, SignalText(noise));
  const KorvaneResult result = PureAicSearch(dir_.path(), 600, 63);
  ASSERT_TRUE(result.completed);
  EXPECT_THAT(ReadFile(dir_ / "sita.txt"),
              StartsWith("AIC最终辨识结果sita[]为：\nna=      1\nnb=      1\n"
                         "\nAIC=   99999.000000\n\na1="));
  EXPECT_EQ(result.curve, std::vector<int>{0});
}

TEST_F(KorvaneTest, RunEndsEarlyWhenAFileCannotBeReadOrTheSummaryWritten) {
  struct Case {
    Method method;
    const char* blocked;  // a folder in the place of this file
    const char* problem;
    std::vector<std::string> written;  // besides the two signal files and the folder
  } cases[] = {
      {OrderRecursionAic, "", "MSerials.txt: cannot open the file", {}},
      {FTestSearch, kWhiteNoiseFileName, "WhiteNoise2.txt: cannot open the file", {}},
      {PureAicSearch, kMSequenceFileName, "MSerials.txt: cannot open the file", {}},
      {OrderRecursionAic, "sita_aic.txt", "sita_aic.txt: cannot create the file",
       {"e_aic.txt", "u_aic.txt", "z_aic.txt"}},
      {FTestSearch, "sita_f.txt", "sita_f.txt: cannot create the file",
       {"e_f.txt", "t_f.txt", "u_f.txt", "z_f.txt"}},
      {PureAicSearch, "aic1.txt", "aic1.txt: cannot create the file",
       {"aic.txt", "e.txt", "u.txt", "z.txt"}},
      {PureAicSearch, "sita.txt", "sita.txt: cannot create the file",
       {"aic.txt", "aic1.txt", "e.txt", "u.txt", "z.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    const TempDir dir;
    WriteFile(dir / kWhiteNoiseFileName, FormatWhiteNoise(WhiteNoiseValues(100, 0.0, 0.1)));
    WriteFile(dir / kMSequenceFileName, FormatMSequence(MSequenceValues(10)));
    if (*c.blocked == '\0') {
      std::filesystem::remove(dir / kMSequenceFileName);
    } else {
      std::filesystem::remove(dir / c.blocked);
      std::filesystem::create_directory(dir / c.blocked);
    }
    const KorvaneResult result = c.method(dir.path(), 100, 0);
    EXPECT_FALSE(result.completed);
    EXPECT_EQ(result.problem, c.problem);
    EXPECT_THAT(result.reference_pane, IsEmpty());
    EXPECT_THAT(result.curve, IsEmpty());
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      if (name != kMSequenceFileName && name != kWhiteNoiseFileName && name != c.blocked) {
        written.push_back(name);
      }
    }
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, c.written);
  }
}

TEST_F(KorvaneTest, SingularMatrixCompletesTheRunAndSaysSo) {
  // No input and no noise: every regression matrix is zero.
  for (Method method : {OrderRecursionAic, FTestSearch}) {
    WriteFile(dir_ / kMSequenceFileName, SignalText(std::vector<double>(600, 0.0)));
    WriteFile(dir_ / kWhiteNoiseFileName, SignalText(std::vector<double>(600, 0.0)));
    const KorvaneResult result = method(dir_.path(), 600, 0);
    EXPECT_TRUE(result.completed);
    EXPECT_THAT(result.warning, HasSubstr("meaningless"));
    EXPECT_FALSE(result.curve.empty());
  }
  // The run button shows it, after the method has written its files.
  // One regression row for two parameters.
  const KorvaneResult result = RunButton({.length = 11, .start = 0});
  EXPECT_TRUE(result.completed);
  EXPECT_THAT(sink_.shown, ElementsAre(result.warning));
  EXPECT_THAT(result.warning, HasSubstr("meaningless"));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "sita_aic.txt"));
}

TEST_F(KorvaneTest, RunButtonRefusesBeforeGeneratingAnything) {
  struct Case {
    KorvaneFields fields;
    const char* message;
    SignalField field;
  } cases[] = {
      {{.length = 1023}, "数据长度的值必须小于M序列长度，请输入一个小于1023的数值!", SignalField::kLength},
      {{.length = 600, .sequence_length = 511, .register_length = 9},
       "数据长度的值必须小于M序列长度，请输入一个小于511的数值!", SignalField::kLength},
      {{.length = 10}, "the white-noise length N must be 11 to 1022, not 10", SignalField::kLength},
      {{.length = INT_MIN}, "the white-noise length N must be 11 to 1022, not -2147483648",
       SignalField::kLength},
      {{.start = -1}, "the start position p must be 0 to 423, not -1", SignalField::kStart},
      // The input record would reach past the end of the sequence.
      {{.start = 424}, "the start position p must be 0 to 423, not 424", SignalField::kStart},
      {{.length = 8190, .sequence_length = 8191, .start = 2, .register_length = 13},
       "the start position p must be 0 to 1, not 2", SignalField::kStart},
      // No feedback rule: Mlen is 0 and means nothing.
      {{.sequence_length = 0, .register_length = 14}, "the register length n must be 1 to 13, not 14",
       SignalField::kRegisterLength},
      {{.sequence_length = 0, .register_length = 0}, "the register length n must be 1 to 13, not 0",
       SignalField::kRegisterLength},
      // Mlen = 7: no record length above 10 lies below it.
      {{.length = 6, .sequence_length = 7, .register_length = 3},
       "the register length n must be 4 to 13, not 3", SignalField::kRegisterLength},
      {{.mean = kNaN}, "the white-noise mean must be -1000000 to 1000000, not nan", SignalField::kMean},
      {{.variance = -0.1}, "the white-noise variance must be 0 to 1000000, not -0.1",
       SignalField::kVariance},
      {{.variance = kInf}, "the white-noise variance must be 0 to 1000000, not inf",
       SignalField::kVariance},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    sink_.shown.clear();
    const KorvaneRunOutcome outcome = KorvaneRun(dir_.path(), c.fields, sink_);
    EXPECT_FALSE(outcome.result.has_value());
    EXPECT_EQ(outcome.refused_field, c.field);
    EXPECT_THAT(sink_.shown, ElementsAre(c.message));
    EXPECT_THAT(Files(), IsEmpty());
  }
  // The ends of the ranges run.
  for (const KorvaneFields& fields :
       {KorvaneFields{.length = 11, .start = 1012}, KorvaneFields{.length = 1022, .start = 0},
        KorvaneFields{.length = 14, .sequence_length = 15, .start = 1, .register_length = 4,
                      .mean = -1e6, .variance = 1e6}}) {
    SCOPED_TRACE(fields.length);
    sink_.shown.clear();
    const KorvaneRunOutcome outcome = KorvaneRun(dir_.path(), fields, sink_);
    EXPECT_EQ(outcome.refused_field, SignalField::kNone);
    ASSERT_TRUE(outcome.result.has_value());
    EXPECT_TRUE(outcome.result->completed) << outcome.result->problem;
  }
}

// The run writes both signal files from the fields, then runs the method of
// the index with the fields' N and p: its results are those of that method
// called on the files just written (N = 1022 and p = 1, not the defaults).
TEST_F(KorvaneTest, RunButtonGeneratesBothSignalsAndRunsTheMethodOfTheIndex) {
  struct Case {
    int method;
    Method run;  // nullptr: an index without a method runs nothing
    std::vector<std::string> files;
  } cases[] = {
      {kOrderRecursionAicIndex, OrderRecursionAic,
       {"MSerials.txt", "WhiteNoise2.txt", "e_aic.txt", "sita_aic.txt", "u_aic.txt", "z_aic.txt"}},
      {kFTestIndex, FTestSearch,
       {"MSerials.txt", "WhiteNoise2.txt", "e_f.txt", "sita_f.txt", "t_f.txt", "u_f.txt", "z_f.txt"}},
      {kPureAicIndex, PureAicSearch,
       {"MSerials.txt", "WhiteNoise2.txt", "aic.txt", "aic1.txt", "e.txt", "sita.txt", "u.txt",
        "z.txt"}},
      {3, nullptr, {"MSerials.txt", "WhiteNoise2.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    for (const std::string& name : Files()) std::filesystem::remove_all(dir_ / name);
    const KorvaneRunOutcome outcome =
        KorvaneRun(dir_.path(), {.length = 1022, .start = 1, .method = c.method}, sink_);
    EXPECT_EQ(outcome.refused_field, SignalField::kNone);
    EXPECT_EQ(Files(), c.files);
    EXPECT_EQ(ReadFile(dir_ / kMSequenceFileName), FormatMSequence(MSequenceValues(10)));
    EXPECT_EQ(ReadFile(dir_ / kWhiteNoiseFileName), FormatWhiteNoise(WhiteNoiseValues(1022, 0.0, 0.1)));
    if (c.run == nullptr) {
      EXPECT_FALSE(outcome.result.has_value());
      continue;
    }
    ASSERT_TRUE(outcome.result.has_value());
    ASSERT_TRUE(outcome.result->completed) << outcome.result->problem;
    const KorvaneResult direct = c.run(dir_.path(), 1022, 1);
    EXPECT_EQ(outcome.result->reference_pane, direct.reference_pane);
    EXPECT_EQ(outcome.result->estimate_pane, direct.estimate_pane);
    EXPECT_EQ(outcome.result->error_pane, direct.error_pane);
    EXPECT_EQ(outcome.result->curve, direct.curve);
  }
  EXPECT_THAT(sink_.shown, IsEmpty());
}

TEST_F(KorvaneTest, SignalFileThatCannotBeWrittenEndsTheRunAfterItsMessage) {
  struct Case {
    const char* blocked;
    const char* message;
  } cases[] = {
      {kMSequenceFileName, "ERROR"},
      {kWhiteNoiseFileName, "cannot open the file :WhiteNoise2.txt\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blocked);
    const TempDir dir;
    std::filesystem::create_directory(dir / c.blocked);
    RecordingSink sink;
    const KorvaneRunOutcome outcome = KorvaneRun(dir.path(), {}, sink);
    EXPECT_THAT(sink.shown, ElementsAre(c.message));
    EXPECT_FALSE(outcome.result.has_value());
    EXPECT_EQ(outcome.refused_field, SignalField::kNone);
    // No method ran: it would have read what an earlier run left.
    EXPECT_FALSE(std::filesystem::exists(dir / "u_aic.txt"));
  }
}

TEST_F(KorvaneTest, SummaryFilesAreInTheEncodingSettingAndPanesInUtf8) {
  ScopedEnv gbk("SYSID_ENCODING", nullptr);
  const KorvaneResult result = RunButton({.method = kPureAicIndex});
  ASSERT_TRUE(result.completed);
  EXPECT_THAT(ReadFile(dir_ / "sita.txt"), StartsWith(EncodeText("AIC最终辨识结果sita[]为：\n", Encoding::kGbk)));
  EXPECT_THAT(ReadFile(dir_ / "aic1.txt"), StartsWith(EncodeText("AIC值结果AIC[]为：\n", Encoding::kGbk)));
  EXPECT_THAT(result.reference_pane, StartsWith("模型参数："));
}

}  // namespace
}  // namespace sysid::korvane
