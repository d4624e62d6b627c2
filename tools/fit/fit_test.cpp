/*
 * Checks the fitting library at two levels: the estimators on simulated records, and the whole
 * program on files in temporary folders. Simulate makes a record from a known plant and fixed
 * seeds, so the results repeat; PassOf replays it to FitModel or SearchOrders, and the estimates
 * are held against the true coefficients, their spread over many seeds or a separate QR solution.
 * For the program, Table or Exact turns such records into text, and RunProgram calls RunFit in
 * this process and catches its status and both streams. The JSON writer has one test of its own in
 * between.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "equation_error.h"
#include "fit.h"
#include "fit_model.h"
#include "json_writer.h"
#include "seeded_noise.h"
#include "testing/temp_dir.h"
#include "text.h"

namespace sysid::fit {
namespace {

namespace fs = std::filesystem;
using sysid::testing::ReadFile;
using sysid::testing::SplitLines;
using sysid::testing::TempDir;
using sysid::testing::WriteFile;

// Seventeen significant digits read back as the same double, so a file written with this holds
// exactly the simulated values.
std::string Exact(double value) { return StrFormat("%.17g", value); }

// Both vectors have one entry a sample: u[k] is the input and y[k] the output at the same k.
struct Record {
  std::vector<double> u, y;
};

// A record of `plant` driven by white noise of variance 1 (seed) and
// disturbed by white noise of `variance` (seed + 1000).
Record Simulate(const EquationErrorPlant& plant, int n, double variance, std::uint64_t seed) {
  Record r;
  r.u = SeededWhiteNoise(seed, n, 0.0, 1.0);
  // The shifted seed keeps the disturbance from repeating the input's sequence. The seeds used in
  // this file stay below 1000, so no input seed meets a shifted one, even over the 300 consecutive
  // runs of the spread test.
  r.y = SimulateEquationError(plant, r.u, SeededWhiteNoise(seed + 1000, n, 0.0, variance));
  return r;
}

SamplePass PassOf(const Record& r) {
  // The pass holds a reference, so the record must outlive it. Each call starts again at sample 0,
  // which lets a caller go through the record more than once.
  return [&r](const std::function<void(double, double)>& sample) {
    for (std::size_t k = 0; k < r.y.size(); ++k) sample(r.u[k], r.y[k]);
  };
}

// theta in the fit's order (a, b without the delay's zeros, c).
std::vector<double> TrueTheta(const EquationErrorPlant& plant, int nk) {
  // b starts at lag 1, so a delay of nk puts nk - 1 zeros in front. For kFirstOrderDelayed with nk
  // = 3 the first two entries of b are skipped, and theta is {-0.8, 0.5}.
  std::vector<double> theta = plant.a;
  theta.insert(theta.end(), plant.b.begin() + (nk - 1), plant.b.end());
  theta.insert(theta.end(), plant.c.begin(), plant.c.end());
  return theta;
}

// The lists are a, b and c, without the leading 1 of A and C. This plant is y(t) = 1.5 y(t-1) -
// 0.7 y(t-2) + u(t-1) + 0.5 u(t-2) + e(t); the signs of a turn when its terms move to the
// right-hand side.
const EquationErrorPlant kSecondOrder{{-1.5, 0.7}, {1.0, 0.5}, {}};
const EquationErrorPlant kFirstOrderDelayed{{-0.8}, {0.0, 0.0, 0.5}, {}};
// With a C polynomial the disturbance is coloured: e(t) - e(t-1) + 0.2 e(t-2) enters the equation
// in place of e(t).
const EquationErrorPlant kGarvent{{-1.5, 0.7}, {1.0, 0.5}, {-1.0, 0.2}};
const EquationErrorPlant kMovingAverage{{-1.5, 0.7}, {1.0, 0.5}, {0.5}};

struct RecoveryCase {
  const char* name;
  EquationErrorPlant plant;
  // Given as na, nb, nc, nk.
  Orders orders;
  Method method;
  double variance;
};

TEST(FitModel, RecoversTheTruePlantWithinThreeStandardErrors) {
  // The orders match the plant except in the coloured-noise case for instrumental variables. That
  // one fits only A and B, where plain least squares would be biased, because the lagged outputs
  // are correlated with the coloured noise.
  const RecoveryCase cases[] = {
      {"ls, second order, low noise", kSecondOrder, {2, 2, 0, 1}, Method::kLs, 0.01},
      {"ls, second order, high noise", kSecondOrder, {2, 2, 0, 1}, Method::kLs, 1.0},
      {"ls, first order, delay 3", kFirstOrderDelayed, {1, 1, 0, 3}, Method::kLs, 0.1},
      {"rls", kSecondOrder, {2, 2, 0, 1}, Method::kRls, 0.1},
      {"window", kSecondOrder, {2, 2, 0, 1}, Method::kWindow, 0.1},
      {"iv", kSecondOrder, {2, 2, 0, 1}, Method::kIv, 0.1},
      {"iv, coloured noise", kGarvent, {2, 2, 0, 1}, Method::kIv, 0.1},
      {"rels", kMovingAverage, {2, 2, 1, 1}, Method::kRels, 0.1},
      {"els, first-order noise model", kMovingAverage, {2, 2, 1, 1}, Method::kEls, 0.1},
      {"els", kGarvent, {2, 2, 2, 1}, Method::kEls, 0.1},
      {"els, high noise", kGarvent, {2, 2, 2, 1}, Method::kEls, 1.0},
  };
  for (const RecoveryCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Record r = Simulate(c.plant, 4000, c.variance, 11);
    FitSettings settings;
    settings.method = c.method;
    settings.orders = c.orders;
    // A factor of 1 forgets nothing, so the recursive methods weigh old and new rows alike and can
    // be held to the accuracy of the full record.
    settings.lambda = 1.0;
    settings.window = 2000;
    const Estimate e = FitModel(settings, 4000, PassOf(r));
    std::vector<double> truth = TrueTheta(c.plant, c.orders.nk);
    // kGarvent has six true coefficients and orders {2, 2, 0, 1} only four parameters; cutting the
    // tail drops c, which stands last.
    truth.resize(c.orders.Parameters());  // an ARX fit of an ARMAX plant: its A and B
    ASSERT_EQ(e.theta.size(), truth.size());
    for (std::size_t i = 0; i < truth.size(); ++i) {
      // The bound scales with the noise: a noisier case gets wider standard errors and so more
      // room. The check that each is above zero comes first, since a zero would leave no room at
      // all. With the seed fixed, a parameter cannot stray past three errors by chance on some
      // runs and not others.
      const double se = e.uncertainty.standard_errors[i];
      EXPECT_GT(se, 0.0);
      EXPECT_LE(std::fabs(e.theta[i] - truth[i]), 3.0 * se) << "parameter " << i << " = " << e.theta[i];
    }
  }
}

TEST(FitModel, StandardErrorsAgreeWithTheSpreadOverSeeds) {
  for (const Method method : {Method::kLs, Method::kRls, Method::kRels, Method::kEls}) {
    SCOPED_TRACE(kMethodNames[static_cast<int>(method)]);
    // rels and els estimate C, so they get the plant that has one, and nc = 1 to match; ls and rls
    // get white noise.
    const EquationErrorPlant& plant = IsArmax(method) ? kMovingAverage : kSecondOrder;
    FitSettings settings;
    settings.method = method;
    settings.orders = {2, 2, IsArmax(method) ? 1 : 0, 1};
    settings.lambda = 1.0;
    const int p = settings.orders.Parameters();
    const int runs = 300;
    std::vector<double> sum(p), sum2(p), se(p);
    for (int run = 0; run < runs; ++run) {
      // Each run draws a new input and a new disturbance, so the spread of theta over the runs is
      // what one reported standard error claims to predict.
      const Record r = Simulate(plant, 1000, 0.2, 100 + run);
      const Estimate e = FitModel(settings, 1000, PassOf(r));
      for (int i = 0; i < p; ++i) {
        sum[i] += e.theta[i];
        sum2[i] += e.theta[i] * e.theta[i];
        // Dividing at each step leaves the mean standard error in se[i] after the last run.
        se[i] += e.uncertainty.standard_errors[i] / runs;
      }
    }
    for (int i = 0; i < p; ++i) {
      const double mean = sum[i] / runs;
      // The sample deviation from running sums: the squares less runs times the squared mean, over
      // runs - 1. The allowed 20 percent is about five times the chance error of this figure.
      const double spread = std::sqrt((sum2[i] - runs * mean * mean) / (runs - 1));
      // 300 runs estimate a spread to about 4 percent.
      EXPECT_NEAR(se[i] / spread, 1.0, 0.2) << "parameter " << i;
    }
  }
}

// Least squares of y on the rows of phi by Householder QR, apart from the
// normal equations.
std::vector<double> QrSolve(std::vector<double> a, std::vector<double> y, int rows, int p) {
  // a holds the rows one after another, p values each. Each turn reflects column j onto its
  // diagonal entry. There must be at least p rows and no column may depend on the others, or vv or
  // a diagonal entry becomes zero and is divided by.
  for (int j = 0; j < p; ++j) {
    double norm = 0.0;
    for (int i = j; i < rows; ++i) norm += a[i * p + j] * a[i * p + j];
    norm = std::sqrt(norm);
    // alpha takes the sign opposite to the diagonal entry, so that v[j] adds two magnitudes and
    // loses no digits: for an entry of 3 and a norm of 5, alpha is -5 and v[j] is 8.
    const double alpha = a[j * p + j] > 0 ? -norm : norm;
    std::vector<double> v(rows, 0.0);
    for (int i = j; i < rows; ++i) v[i] = a[i * p + j];
    v[j] -= alpha;
    double vv = 0.0;
    for (int i = j; i < rows; ++i) vv += v[i] * v[i];
    // Starting at k = j reflects column j too, which leaves alpha on the diagonal for the back
    // substitution. The entries below are not read again.
    for (int k = j; k < p; ++k) {
      double dot = 0.0;
      for (int i = j; i < rows; ++i) dot += v[i] * a[i * p + k];
      for (int i = j; i < rows; ++i) a[i * p + k] -= 2.0 * dot / vv * v[i];
    }
    // y goes through the same reflections, so its first p entries end as the right-hand side of
    // the triangular system.
    double dot = 0.0;
    for (int i = j; i < rows; ++i) dot += v[i] * y[i];
    for (int i = j; i < rows; ++i) y[i] -= 2.0 * dot / vv * v[i];
  }
  std::vector<double> theta(p);
  // Solved from the last row up, since row j needs the theta of the columns to its right.
  for (int j = p - 1; j >= 0; --j) {
    double s = y[j];
    for (int k = j + 1; k < p; ++k) s -= a[j * p + k] * theta[k];
    theta[j] = s / a[j * p + j];
  }
  return theta;
}

TEST(FitModel, LeastSquaresAgreesWithQr) {
  // The orders need not match the plant: both solvers minimise the same sum of squares, so they
  // must agree for a wrong model too. The set covers no output lags at all (na = 0) and a delay of
  // two.
  for (const Orders o : {Orders{2, 2, 0, 1}, Orders{3, 1, 0, 2}, Orders{0, 4, 0, 1}, Orders{4, 4, 0, 1}}) {
    SCOPED_TRACE(o.Name());
    const Record r = Simulate(kSecondOrder, 3000, 0.1, 5);
    FitSettings settings;
    settings.orders = o;
    const Estimate e = FitModel(settings, 3000, PassOf(r));
    // The same rows, built here.
    const int p = o.Parameters(), first = o.FirstRow(), rows = 3000 - first;
    std::vector<double> phi, y;
    for (int t = first; t < 3000; ++t) {
      // The lagged outputs go in negated, so the coefficients come out with the signs of A, as in
      // theta.
      for (int i = 1; i <= o.na; ++i) phi.push_back(-r.y[t - i]);
      for (int j = 0; j < o.nb; ++j) phi.push_back(r.u[t - o.nk - j]);
      y.push_back(r.y[t]);
    }
    const std::vector<double> qr = QrSolve(phi, y, rows, p);
    EXPECT_EQ(e.rows, rows);
    double largest = 0.0;
    for (double v : qr) largest = std::max(largest, std::fabs(v));
    // The tolerance is relative to the largest coefficient, so a coefficient near zero is not
    // asked for digits it cannot have.
    for (int i = 0; i < p; ++i) EXPECT_NEAR(e.theta[i], qr[i], 1e-10 * largest) << "parameter " << i;
  }
}

TEST(FitModel, TheOrderSearchFindsTheTrueOrderAtLowNoise) {
  const EquationErrorPlant third{{-1.2, 0.6, -0.1}, {1.0, -0.4, 0.3}, {}};
  // The F-test keeps an order above the truth whenever one statistic exceeds 3 by
  // chance (about one record in four): this record is one where none does.
  const Record r = Simulate(third, 2000, 1e-4, 1);
  for (const Criterion criterion : {Criterion::kAic, Criterion::kFTest, Criterion::kPureAic}) {
    SCOPED_TRACE(kCriterionNames[static_cast<int>(criterion)]);
    const OrderSearch s = SearchOrders(criterion, 6, 1, PassOf(r));
    EXPECT_EQ(s.na, 3);
    EXPECT_EQ(s.nb, 3);
    EXPECT_FALSE(s.tried.empty());
    EXPECT_FALSE(s.reason.empty());
  }
}

TEST(JsonWriter, WritesNumbersThatReadBackExactlyAndEscapesText) {
  JsonWriter j;
  j.BeginObject().Key("x").Number(0.1).Key("third").Number(1.0 / 3.0).Key("nan").Number(NAN);
  // The text holds a quote, a backslash, a line end and a control character, each of which needs
  // an escape. The empty object must close on the line it opened.
  j.Key("text").String("a \"b\"\\\n\x01").Key("list").Numbers({1e-300, -2.5}).Key("empty").BeginObject().EndObject();
  j.EndObject();
  const std::string text = j.Text();
  EXPECT_NE(text.find("\"x\": 0.10000000000000001"), std::string::npos) << text;
  EXPECT_NE(text.find("\"nan\": null"), std::string::npos);
  EXPECT_NE(text.find("\"text\": \"a \\\"b\\\"\\\\\\n\\u0001\""), std::string::npos) << text;
  EXPECT_NE(text.find("[1e-300, -2.5]"), std::string::npos) << text;
  EXPECT_NE(text.find("\"empty\": {}"), std::string::npos) << text;
  // The nine characters of the quoted key, the colon and the space are skipped, so strtod starts
  // at the value, and equality is exact.
  const std::size_t at = text.find("\"third\": ") + 9;
  EXPECT_EQ(std::strtod(text.c_str() + at, nullptr), 1.0 / 3.0);
}

// ---------------------------------------------------------------------------
// The program on files.

struct Outcome {
  // The tests below expect 0 for a finished fit, 1 for a record or a value refused, and 2 for
  // flags that do not go together.
  int status;
  std::string out, err;
};

// args holds what follows the program name. The streams are kept apart, so a test can ask that a
// failure prints nothing on the normal output.
Outcome RunProgram(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = RunFit(args, out, err);
  return {status, out.str(), err.str()};
}

// A table of the second-order plant, "u,y" a line.
std::string Table(int n, double variance, std::uint64_t seed = 2) {
  const Record r = Simulate(kSecondOrder, n, variance, seed);
  std::string text = "u,y\n";
  // to_string keeps six decimals, a rounding far below the noise its callers ask for. Where digits
  // matter, the tests use Exact instead.
  for (int k = 0; k < n; ++k) text += std::to_string(r.u[k]) + "," + std::to_string(r.y[k]) + "\n";
  return text;
}

struct UntidyCase {
  const char* name;
  std::string data;
  std::vector<std::string> flags;
  // Looked for as a part of the line, so a case may give only the stretch that matters.
  std::string message;  // what the one line holds
};

TEST(RunFit, AnUntidyRecordIsOneLineStatusOneAndNothingWritten) {
  // A sine excites two lags of the input; a first-order record without
  // noise makes the lags of ARX(2, 2) exactly dependent.
  std::string sine = "u y\n", exact = "u y\n", constant = "u y\n";
  const Record first_order = Simulate({{-0.8}, {0.5}, {}}, 400, 0.0, 4);
  for (int k = 0; k < 400; ++k) {
    // The input obeys u(t) = 2 cos(0.3) u(t-1) - u(t-2), so a third or fourth lag adds nothing
    // new. The small extra term keeps the output from being a plain sine as well.
    sine += Exact(std::sin(0.3 * k)) + " " + Exact(std::cos(0.3 * k) + 0.01 * std::sin(7.1 * k * k)) + "\n";
    // Full precision matters here: y(t-1) = 0.8 y(t-2) + 0.5 u(t-2) has to survive in the text,
    // and six decimals would break the dependence like added noise.
    exact += Exact(first_order.u[k]) + " " + Exact(first_order.y[k]) + "\n";
    constant += "1 " + std::to_string(k) + "\n";
  }
  const UntidyCase cases[] = {
      {"a token that is not a number", "u,y\n1,2\n3,abc\n", {}, "data.txt:3:3: \"abc\" is not a number (y)"},
      {"a missing value", "u;y\n1;2\n;3\n", {}, "data.txt:3:1: missing value in u"},
      {"not finite", "1 2\n3 nan\n", {}, "data.txt:2:3: \"nan\" is not a number"},
      {"columns of different lengths", "1 2\n3 4\n5\n", {}, "data.txt:3:2: 1 value where the first line holds 2"},
      {"no such column", "u,y\n1,2\n", {"--input", "volts"}, "data.txt:1: no column named \"volts\" (--input); the header names u, y"},
      {"a column beyond the line", "1 2\n", {"--output", "3"}, "data.txt:1: --output 3 asks for column 3, the line has 2"},
      {"a name without a header", "1 2\n", {"--input", "u"}, "data.txt: no header line"},
      {"too short for the orders", Table(40, 0.1), {}, "data.txt:41: the record ends after 40 samples, too few for ARX(2, 2) by least squares: it needs at least 99 (11 to estimate, 30 to validate with --validate 0.3)"},
      {"too short for the search", Table(60, 0.1), {"--orders", "auto", "--max-order", "8"}, "too few for the order search up to --max-order 8"},
      {"a constant input", constant, {}, "data.txt: the input (u) is constant, 1 throughout"},
      {"an input that excites two lags", sine, {"--nb", "4"}, "data.txt: the input does not excite an ARX(2, 4) model: its 4 lagged input regressors are rank-deficient"},
      {"an exact first-order record at order two", exact, {}, "data.txt: the least-squares problem of ARX(2, 2) is "},
      {"an order out of range", Table(200, 0.1), {"--na", "11"}, "sysid-fit: --na must be a whole number from 0 to 10, not \"11\""},
      {"a fraction out of range", Table(200, 0.1), {"--validate", "0.95"}, "--validate must be a number in (0, 0.9]"},
      {"nc with an ARX method", Table(200, 0.1), {"--nc", "2"}, "--nc is the order of C, which only rels and els fit"},
      {"a window longer than the record", Table(300, 0.1), {"--method", "window", "--window", "250"}, "needs at least"},
  };
  for (const UntidyCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "data.txt", c.data);
    const fs::path current = fs::current_path();
    // Running inside the folder lets the messages begin with the bare "data.txt" and puts "result"
    // there. The current folder belongs to the whole process, so it is set back before the checks
    // and before TempDir goes.
    fs::current_path(dir.path());
    std::vector<std::string> args = {"data.txt", "--out", "result", "--no-figures"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    const Outcome o = RunProgram(args);
    fs::current_path(current);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_FALSE(fs::exists(dir / "result"));
  }
}

TEST(RunFit, SignalFilesAreReadAsFarAsTheShorterGoesAndCheckedThere) {
  TempDir dir;
  std::string u, y;
  const Record r = Simulate(kSecondOrder, 400, 0.1, 8);
  for (int k = 0; k < 400; ++k) {
    // Five numbers a line in one file and one a line in the other: the pairing goes by count, not
    // by line.
    u += Exact(r.u[k]) + (k % 5 == 4 ? "\n" : " ");
    if (k < 300) y += Exact(r.y[k]) + "\n";
  }
  WriteFile(dir / "m.txt", u);
  WriteFile(dir / "y.txt", y);
  const std::vector<std::string> args = {"--input-file", (dir / "m.txt").string(), "--output-file",
                                         (dir / "y.txt").string(), "--out", (dir / "result").string(), "--no-figures"};
  const Outcome o = RunProgram(args);
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("m.txt holds more numbers than " + (dir / "y.txt").string() + ": the first 300 of each are used"),
            std::string::npos)
      << o.out;
  WriteFile(dir / "y.txt", y + "0.5 x1\n");
  const Outcome bad = RunProgram(args);
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("y.txt:301:5: \"x1\" is not a number"), std::string::npos) << bad.err;
}

TEST(RunFit, FlagsThatDoNotGoTogetherAreUsageErrors) {
  // Only the first list names its type; the bare braces after it give the loop nothing to deduce
  // one from. The cases cover a missing partner, too many files or none, two sources of validation
  // data, an unknown flag and flags given twice, in either spelling.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--input-file", "m.txt"}, {"a.txt", "b.txt"}, {}, {"a.txt", "--validate", "0.2", "--validation", "b.txt"},
        {"a.txt", "--bogus"}, {"a.txt", "--na", "2", "--na=3"}, {"a.txt", "--no-figures", "--no-figures"}}) {
    const Outcome o = RunProgram(args);
    EXPECT_EQ(o.status, 2) << o.err;
    EXPECT_NE(o.err.find("(see sysid-fit --help)"), std::string::npos) << o.err;
  }
}

TEST(RunFit, WritesTheSummaryTheJsonTheTablesAndThePage) {
  TempDir dir;
  std::string data = "# a comment\ntime;input;output\n";
  const Record r = Simulate(kSecondOrder, 1000, 0.05, 9);
  for (int k = 0; k < 1000; ++k) data += std::to_string(k) + ";" + Exact(r.u[k]) + ";" + Exact(r.y[k]) + "\n";
  WriteFile(dir / "rig.csv", data);
  const fs::path out = dir / "rig-out";
  // One column is chosen by name and the other by number, counted from 1; the JSON must give the
  // header's name for both.
  const Outcome o = RunProgram({(dir / "rig.csv").string(), "--input", "input", "--output", "3", "--method", "rls",
                         "--forgetting", "1", "--sample-time", "0.01", "--out", out.string(), "--no-figures"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("ARX(2, 2) by recursive least squares"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("No figures: --no-figures."), std::string::npos);
  // The printed text may go on after the summary, so only its beginning is compared.
  EXPECT_EQ(ReadFile(out / "summary.txt"), o.out.substr(0, ReadFile(out / "summary.txt").size()));
  const std::string json = ReadFile(out / "fit.json");
  for (const char* key : {"\"parameters\"", "\"covariance\"", "\"standard_error\"", "\"simulated_percent\"",
                          "\"ljung_box\"", "\"sample_time\": 0.01", "\"method\": \"rls\"", "\"input\": \"input\"",
                          "\"output\": \"output\""}) {
    EXPECT_NE(json.find(key), std::string::npos) << key;
  }
  const std::vector<std::string> validation = SplitLines(ReadFile(out / "validation.csv"));
  // The 0.3 held back by default is 300 of the 1000 samples, plus the header line.
  ASSERT_EQ(validation.size(), 301u);
  EXPECT_EQ(validation[0], "k,t,u,y,simulated,predicted,prediction_error");
  // The first validation sample is sample 700 at t = 7.
  EXPECT_EQ(validation[1].substr(0, 4), "0,7,");
  EXPECT_GT(SplitLines(ReadFile(out / "trajectory.csv")).size(), 100u);
  const std::string page = ReadFile(out / "fit.html");
  EXPECT_NE(page.find("<math"), std::string::npos);
  EXPECT_NE(page.find("No figures: --no-figures."), std::string::npos);

  // A fit into the same folder without a trajectory leaves none of the earlier one.
  fs::create_directory(out / "figures");
  // The first run drew no figures, so a left-over one is planted by hand. The second run uses
  // plain least squares, which has no trajectory, and must remove both the table and this figure.
  WriteFile(out / "figures" / "fit-estimates.png", "stale");
  ASSERT_EQ(RunProgram({(dir / "rig.csv").string(), "--input", "2", "--output", "3", "--out", out.string(),
                        "--no-figures"}).status,
            0);
  EXPECT_FALSE(fs::exists(out / "trajectory.csv"));
  EXPECT_FALSE(fs::exists(out / "figures" / "fit-estimates.png"));
}

}  // namespace
}  // namespace sysid::fit
