// File: folder_contents.h
//
// What a folder holds, file by file, for the tests that an action refused
// with a message wrote, truncated and removed nothing.

#ifndef SYSID_GUI_COMMON_TESTING_FOLDER_CONTENTS_H_
#define SYSID_GUI_COMMON_TESTING_FOLDER_CONTENTS_H_

#include <filesystem>
#include <map>
#include <string>

namespace sysid::gui::testing {

// File name -> the file's bytes; a folder in it shows as "<folder>".
using FolderContents = std::map<std::string, std::string>;

[[nodiscard]] FolderContents ContentsOf(const std::filesystem::path& dir);

}  // namespace sysid::gui::testing

#endif  // SYSID_GUI_COMMON_TESTING_FOLDER_CONTENTS_H_
