/*
 * Snapshots one level of a folder as a sorted map that compares with ==; changes inside a
 * subfolder do not show.
 */
#include "testing/folder_contents.h"

#include "testing/temp_dir.h"

namespace sysid::gui::testing {

FolderContents ContentsOf(const std::filesystem::path& dir) {
  FolderContents contents;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    contents[name] = entry.is_directory() ? "<folder>" : ::sysid::testing::ReadFile(entry.path());
  }
  return contents;
}

}  // namespace sysid::gui::testing
