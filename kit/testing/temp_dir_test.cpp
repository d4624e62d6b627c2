/*
 * Checks the temporary directory's whole life by pointing TMPDIR at a long path, filling the
 * directory made there and looking again once it is gone.
 */
#include "testing/temp_dir.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace sysid::testing {
namespace {

TEST(TempDir, IsMadeUnderALongTemporaryDirectoryAndRemovedWithWhatItHolds) {
  const TempDir outer;
  // Far longer than a fixed buffer for the name would have held.
  const std::filesystem::path tmp = outer / std::string(200, 't');
  std::filesystem::create_directory(tmp);
  std::filesystem::path made;
  {
    // Must come before the directory object, whose constructor looks up TMPDIR; at the closing
    // brace the directory goes first, then the variable is restored.
    const ScopedEnv env("TMPDIR", tmp.c_str());
    const TempDir dir;
    made = dir.path();
    EXPECT_EQ(made.parent_path(), tmp);
    EXPECT_TRUE(std::filesystem::is_directory(made));
    EXPECT_TRUE(std::filesystem::is_empty(made));
    WriteFile(dir / "inside.txt", "x");
  }
  EXPECT_FALSE(std::filesystem::exists(made));
  EXPECT_TRUE(std::filesystem::is_empty(tmp));
}

}  // namespace
}  // namespace sysid::testing
