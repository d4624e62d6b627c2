#include "text_file.h"

#include <gtest/gtest.h>

#include "run_error.h"
#include "testing/temp_dir.h"

namespace sysid {
namespace {

using ::sysid::testing::ReadFile;
using ::sysid::testing::TempDir;

TEST(WriteTextFile, ReplacesTheFileOrSaysWhichFailed) {
  TempDir dir;
  WriteTextFile(dir.path(), "out.txt", "first, longer contents");
  WriteTextFile(dir.path(), "out.txt", "second");
  EXPECT_EQ(ReadFile(dir / "out.txt"), "second");
  EXPECT_THROW(
      {
        try {
          WriteTextFile(dir / "missing", "out.txt", "x");
        } catch (const RunError& e) {
          EXPECT_STREQ(e.what(), "out.txt: cannot create the file");
          throw;
        }
      },
      RunError);
}

}  // namespace
}  // namespace sysid
