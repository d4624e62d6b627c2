#include "text_file.h"

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <iterator>
#include <string>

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

// A write that fails half way (the file-size limit stands in for a full
// disk) leaves the earlier file whole and no temporary beside it.
// Parts appended one after another replace the file only on Commit(); a
// replacement dropped before it leaves the earlier file and no temporary.
TEST(FileReplacement, PartsReplaceTheFileOnlyWhenCommitted) {
  TempDir dir;
  ASSERT_TRUE(WriteWholeFile(dir / "table.csv", "earlier\n"));
  {
    FileReplacement dropped(dir / "table.csv");
    ASSERT_TRUE(dropped.Append("a,b\n"));
  }
  EXPECT_EQ(ReadFile(dir / "table.csv"), "earlier\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  FileReplacement replacement(dir / "table.csv");
  ASSERT_TRUE(replacement.Append("a,b"));
  ASSERT_TRUE(replacement.Append("\n1,2\n"));
  EXPECT_EQ(ReadFile(dir / "table.csv"), "earlier\n");
  ASSERT_TRUE(replacement.Commit());
  EXPECT_EQ(ReadFile(dir / "table.csv"), "a,b\n1,2\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(ReplaceFileWhole, AFailedWriteLeavesTheEarlierFile) {
  TempDir dir;
  ASSERT_TRUE(ReplaceFileWhole(dir / "runs.csv", "earlier\n"));
  ASSERT_TRUE(ReplaceFileWhole(dir / "runs.csv", "the last good run\n"));
  EXPECT_EQ(ReadFile(dir / "runs.csv"), "the last good run\n");

  const auto old_handler = signal(SIGXFSZ, SIG_IGN);
  rlimit old_limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  rlimit small = old_limit;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool written = ReplaceFileWhole(dir / "runs.csv", std::string(100000, 'x'));
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);

  EXPECT_FALSE(written);
  EXPECT_EQ(ReadFile(dir / "runs.csv"), "the last good run\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
  EXPECT_FALSE(ReplaceFileWhole(dir / "missing" / "runs.csv", "x"));
}

}  // namespace
}  // namespace sysid
