/*
 * Runs the shared dialogue with kJorvick, once through a full conversion compared as exact text
 * and once into a refused order.
 */
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "isvarde.h"
#include "testing/temp_dir.h"

namespace sysid::isvarde {
namespace {

// Jorvick asks for the coefficients without the hint, prints what Isvarde
// prints and writes no file.
TEST(Jorvick, PrintsTheConversionWithoutAFile) {
  sysid::testing::TempDir dir;
  std::istringstream in("1 2 1\n0 1 1 1\n");
  std::ostringstream out, err;
  EXPECT_EQ(RunBilinear(kJorvick, dir.path(), in, out, err), 0);
  EXPECT_EQ(out.str(),
            "NUMBERS OF ORDER N=\n"
            "SAMPLE TIME T=\n"
            "IF S TO Z THEN P=1,IF Z TO S THEN P=0\n"
            "p=\n"
            "b1=\n"
            "NUMERATOR\ne[0]=1.000\ne[1]=1.000\nDENOMINATOR\ne[0]=2.000\ne[1]=0.000\n");
  EXPECT_EQ(err.str(), "");
  // Checks the whole directory, so a file under another name than result1.txt would fail too.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(Jorvick, BadInputEndsWithStatus1) {
  sysid::testing::TempDir dir;
  // The order alone is enough: it is refused before the missing sample time is noticed.
  std::istringstream in("20");
  std::ostringstream out, err;
  EXPECT_EQ(RunBilinear(kJorvick, dir.path(), in, out, err), 1);
  EXPECT_EQ(err.str(), "the order N must be 0 to 15, not 20\n");
}

}  // namespace
}  // namespace sysid::isvarde
