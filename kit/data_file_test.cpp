/*
 * Checks the exact text of both number formats, then the file name, line count and return value of
 * real writes in a temporary directory.
 */
#include "data_file.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/temp_dir.h"

namespace sysid {
namespace {

using ::sysid::testing::ReadFile;
using ::sysid::testing::SplitLines;
using ::sysid::testing::TempDir;

TEST(WriteDataFile, BothNumberFormats) {
  const double values[] = {1.5, 0.0, -2.25};
  // Three rows of one column: "1.500000" has 8 characters, so the width of 12 puts four blanks
  // before it.
  EXPECT_EQ(FormatDataFile(values, 3, 1, DataFileFormat::kFixedWidth),
            "    1.500000  \n    0.000000  \n   -2.250000  \n");
  // The same values as one row; the sign column leaves three blanks before 0.0 but two before
  // -2.25.
  EXPECT_EQ(FormatDataFile(values, 1, 3, DataFileFormat::kSignAligned),
            " 1.500000000000   0.000000000000  -2.250000000000  \n");
}

TEST(WriteDataFile, WritesBaseNameDotTxtAndSkipsSilently) {
  TempDir dir;
  std::vector<double> u(600, 1.0);
  EXPECT_TRUE(WriteDataFile(dir.path(), "u", u.data(), 600, 1, DataFileFormat::kFixedWidth));
  EXPECT_EQ(SplitLines(ReadFile(dir / "u.txt")).size(), 600u);
  // A base name far longer than any fixed buffer, and one that cannot be created.
  const std::string long_name(120, 'x');
  EXPECT_TRUE(WriteDataFile(dir.path(), long_name, u.data(), 1, 1, DataFileFormat::kSignAligned));
  EXPECT_TRUE(std::filesystem::exists(dir / (long_name + ".txt")));
  // The parent directory does not exist, so the file cannot be created and the result is false.
  EXPECT_FALSE(WriteDataFile(dir / "missing", "u", u.data(), 1, 1, DataFileFormat::kSignAligned));
}

}  // namespace
}  // namespace sysid
