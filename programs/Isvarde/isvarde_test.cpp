/*
 * Checks the bilinear conversion on two levels: TransformPolynomial directly on small matrices,
 * and whole dialogues through RunBilinear with kIsvarde. Converse turns a typed string into a
 * status and two captured streams, and Coefficients reads the printed numbers back, so that the
 * output of one run can be typed into the next. Expansion works out the expected matrix rows by
 * plain multiplication, independently of the code under test. Cases that look at result1.txt run
 * in a fresh TempDir, so a file from one case cannot satisfy or spoil another.
 */
#include "isvarde.h"

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/temp_dir.h"

namespace sysid::isvarde {
namespace {

using ::sysid::testing::ReadFile;
using ::sysid::testing::SplitLines;
using ::sysid::testing::TempDir;
using ::sysid::testing::WriteFile;

// Compared as exact text, including the misspelt hint, so a changed prompt fails these tests. The
// last line is the coefficient prompt of kIsvarde and differs for kJorvick.
constexpr const char* kPrompts =
    "NUMBERS OF ORDER N=\n"
    "SAMPLE TIME T=\n"
    "IF S TO Z THEN P=1,IF Z TO S THEN P=0\n"
    "p=\n"
    "b1=    (between numbers is seperated by space)\n";

struct Dialogue {
  int status;
  std::string out, err;
};

// The input ends where the string ends, so a string that is too short exercises the end-of-input
// messages.
Dialogue Converse(const TempDir& dir, const std::string& typed) {
  std::istringstream in(typed);
  std::ostringstream out, err;
  const int status = RunBilinear(kIsvarde, dir.path(), in, out, err);
  return {status, out.str(), err.str()};
}

// The printed coefficients, numerator's first.
std::vector<double> Coefficients(const std::string& out) {
  std::vector<double> values;
  for (const std::string& line : SplitLines(out)) {
    int j;
    double value;
    // Both conversions must succeed, which skips the prompts and the NUMERATOR and DENOMINATOR
    // headings. The index j is read only to match the line; the values keep their printed order.
    if (std::sscanf(line.c_str(), "e[%d]=%lf", &j, &value) == 2) values.push_back(value);
  }
  return values;
}

// (x - 1)^i (x + 1)^(N-i), highest power first.
std::vector<double> Expansion(int i, int N) {
  // Starts from the constant 1 and multiplies by one linear factor per pass, the i factors (x - 1)
  // first. For i = 1, N = 2 the steps are {1}, {1, -1}, {1, 0, -1}, that is x^2 - 1.
  std::vector<double> poly = {1};
  for (int f = 0; f < N; ++f) {
    const double root_sign = f < i ? -1 : 1;
    std::vector<double> next(poly.size() + 1, 0.0);
    for (std::size_t k = 0; k < poly.size(); ++k) {
      next[k] += poly[k];
      next[k + 1] += root_sign * poly[k];
    }
    poly = next;
  }
  return poly;
}

TEST(TransformPolynomial, BuildsTheExpansionMatrix) {
  for (int N : {0, 1, 2, 5, 15}) {
    SCOPED_TRACE(N);
    const int size = N + 1;
    // The filler -7 makes an entry of W that the build leaves out show up in the row comparison.
    std::vector<double> W(size * size, -7.0), B(size), e(size), c(size, 0.0);
    c[N / 2] = 1;  // picks row N/2
    TransformPolynomial(W.data(), B.data(), e.data(), c.data(), 0, N);
    for (int i = 0; i < size; ++i) {
      const std::vector<double> row(W.begin() + i * size, W.begin() + (i + 1) * size);
      EXPECT_EQ(row, Expansion(i, N)) << "row " << i;
    }
    // Row 0 is (x + 1)^N, whose coefficients are the binomial coefficients expected in B.
    EXPECT_EQ(B, Expansion(0, N));
    // With a single 1 in c, the sum over i reduces to one row of W, so e must equal row N/2.
    EXPECT_EQ(e, Expansion(N / 2, N));
  }
}

// W is deliberately no expansion matrix, so a rebuild would change the result. The flag 999 stands
// for a value other than 0. By hand, e_0 = 1*2 + 10*5 = 52 and e_1 = 1*3 + 10*7 = 73; B must keep
// its -1 entries because nothing is built.
TEST(TransformPolynomial, UsesTheMatrixAsHeldWhenBuilt) {
  std::vector<double> W = {2, 3, 5, 7}, B = {-1, -1}, e(2);
  const double c[2] = {1, 10};
  TransformPolynomial(W.data(), B.data(), e.data(), c, 999, 1);
  EXPECT_THAT(e, ::testing::ElementsAre(52, 73));
  EXPECT_THAT(W, ::testing::ElementsAre(2, 3, 5, 7));
  EXPECT_THAT(B, ::testing::ElementsAre(-1, -1));
}

TEST(Isvarde, ConvertsInBothDirections) {
  struct Case {
    const char* typed;
    const char* lines;
  } cases[] = {
      // 1/(s + 1), T = 2, to z: (z + 1)/(2z).
      {"1 2 1 0 1 1 1",
       "NUMERATOR\ne[0]=1.000\ne[1]=1.000\nDENOMINATOR\ne[0]=2.000\ne[1]=0.000\n"},
      // (z + 1)/(2z), T = 2, to s: 2/(2s + 2).
      {"1\n2\n0\n1 1\n2 0\n",
       "NUMERATOR\ne[0]=0.000\ne[1]=2.000\nDENOMINATOR\ne[0]=2.000\ne[1]=2.000\n"},
      // Order 0 leaves each coefficient as typed, in both directions.
      {"0 0.1 1 3.25 -4.5", "NUMERATOR\ne[0]=3.250\nDENOMINATOR\ne[0]=-4.500\n"},
      {"0 0.1 0 3.25 -4.5", "NUMERATOR\ne[0]=3.250\nDENOMINATOR\ne[0]=-4.500\n"},
      // (s + 2)/(s^2 + 3s + 2), T = 1: (2z + 2)... scaled by (z + 1)^2.
      {"2 1 1 0 1 2 1 3 2",
       "NUMERATOR\ne[0]=4.000\ne[1]=4.000\ne[2]=0.000\n"
       "DENOMINATOR\ne[0]=12.000\ne[1]=-4.000\ne[2]=0.000\n"},
  };
  // The last case by hand: s = 2(z - 1)/(z + 1), and both polynomials are multiplied by (z + 1)^2.
  // The numerator becomes 2(z^2 - 1) + 2(z + 1)^2 = 4z^2 + 4z, the denominator 4(z - 1)^2 + 6(z^2
  // - 1) + 2(z + 1)^2 = 12z^2 - 4z.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TempDir dir;
    const Dialogue run = Converse(dir, c.typed);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, std::string(kPrompts) + c.lines);
    EXPECT_EQ(ReadFile(dir / "result1.txt"), c.lines);
  }
}

// From s to z and back with the same T gives the typed polynomials times
// 2^N: the factors (z + 1)^N and (1 - sT/2)^N multiply to 2^N. With T = 1
// or 2 every coefficient on the way is printed exactly.
TEST(Isvarde, ThereAndBackScalesBy2ToTheN) {
  struct Case {
    int order;
    const char* sample_time;
    std::vector<double> coefficients;
  } cases[] = {
      {1, "2", {0, 1, 1, 1}},
      {3, "1", {0, 1, 2, 3, 1, 6, 11, 6}},
      {3, "2", {1, 0, -2, 5, 2, -1, 0, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "N = " << c.order << ", T = " << c.sample_time);
    TempDir dir;
    std::string there = std::to_string(c.order) + " " + c.sample_time + " 1";
    for (double b : c.coefficients) there += " " + std::to_string(b);
    const Dialogue forward = Converse(dir, there);
    ASSERT_EQ(forward.status, 0) << forward.err;
    std::string back = std::to_string(c.order) + " " + c.sample_time + " 0";
    // The second run sees only what the first one printed, three decimals per value, so the exact
    // comparison below works only for cases whose intermediate coefficients fit in three decimals.
    for (double e : Coefficients(forward.out)) back += " " + std::to_string(e);
    const Dialogue backward = Converse(dir, back);
    ASSERT_EQ(backward.status, 0) << backward.err;
    std::vector<double> expected;
    // For order 3 the factor is 1 << 3 = 8, so a typed 11 must come back as 88.
    for (double b : c.coefficients) expected.push_back(b * (1 << c.order));
    EXPECT_EQ(Coefficients(backward.out), expected);
  }
}

TEST(Isvarde, ZeroSampleTimeIsNotRejected) {
  for (const char* typed : {"1 0 1 0 1 1 1", "1 0 0 1 1 2 0"}) {
    SCOPED_TRACE(typed);
    TempDir dir;
    const Dialogue run = Converse(dir, typed);
    EXPECT_EQ(run.status, 0);
    const std::vector<double> e = Coefficients(run.out);
    // The count is asserted first, because the loop below would pass without checking anything if
    // no coefficient had been printed.
    ASSERT_EQ(e.size(), 4u) << run.out;
    for (double value : e) EXPECT_FALSE(std::isfinite(value));
  }
}

// Each number is judged before the later ones are needed: "16 2 1" lacks its coefficients and
// still gets the message about the order. Coefficients are counted from 1 across both polynomials,
// so in the order 1 case the x, first of the denominator, is number 3 of 4.
TEST(Isvarde, BadInputIsRefusedBeforeTheResultFile) {
  struct Case {
    const char* typed;
    const char* message;
  } cases[] = {
      {"16 2 1", "the order N must be 0 to 15, not 16"},
      {"-1 2 1", "the order N must be 0 to 15, not -1"},
      {"1.5 2 1", "the order N: \"1.5\" is not a whole number"},
      {"1 two 1", "the sample time T: \"two\" is not a number"},
      {"1 2 2 0 1 1 1", "the direction p must be 1 (s to z) or 0 (z to s), not 2"},
      {"1 2 -1 0 1 1 1", "the direction p must be 1 (s to z) or 0 (z to s), not -1"},
      {"1 2 s 0 1 1 1", "the direction p: \"s\" is not a whole number"},
      {"1 2 1 0 1 x 1", "coefficient 3 of 4: \"x\" is not a number"},
      {"", "the input ended before the order N was typed"},
      {"1", "the input ended before the sample time T was typed"},
      {"1 2", "the input ended before the direction p was typed"},
      {"1 2 1 0 1 1", "the input ended before coefficient 4 of 4 was typed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TempDir dir;
    const Dialogue run = Converse(dir, c.typed);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, std::string(c.message) + "\n");
    EXPECT_THAT(run.out, ::testing::Not(::testing::HasSubstr("NUMERATOR")));
    EXPECT_FALSE(std::filesystem::exists(dir / "result1.txt"));
  }
}

TEST(Isvarde, ResultFileThatCannotBeCreated) {
  TempDir dir;
  // A directory with the name of the result file makes its creation fail without relying on file
  // permissions.
  std::filesystem::create_directory(dir / "result1.txt");
  const Dialogue run = Converse(dir, "1 2 1 0 1 1 1");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, std::string(kPrompts) + "File result1.txt doesn't exit");
  EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace sysid::isvarde
