// File: lumisk_cli.h
//
// `lumisk` without a window: the dialog's three buttons run from the command
// line in the working directory, in the order given, with the dialog's fields
// as flags (the same flags as korvane's for the same fields), and the panes
// and chart of a run printed as text or JSON, on the windowless layer of
// gui/common (windowless.h).

#ifndef SYSID_GUI_LUMISK_LUMISK_CLI_H_
#define SYSID_GUI_LUMISK_LUMISK_CLI_H_

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "lumisk.h"
#include "windowless.h"

namespace sysid::lumisk {

// What draws the picture of a run for --png (WriteRunPicture, lumisk_png.h):
// "" when it was written, otherwise why not.
using LumiskPicture = std::function<std::string(const PaneTexts& panes, const std::vector<int>& chart,
                                                int count, const std::filesystem::path& file)>;

// Runs `lumisk` with `args` (without the program name) in `dir` and returns
// the exit status (windowless.h); the actions after one that fails do not run.
// --png draws through `picture`.
int RunLumisk(const std::vector<std::string>& args, const std::filesystem::path& dir,
              std::ostream& out, std::ostream& err, const LumiskPicture& picture);
// The same with the picture drawn by WriteRunPicture (lumisk_png.h, Qt).
int RunLumisk(const std::vector<std::string>& args, const std::filesystem::path& dir,
              std::ostream& out, std::ostream& err);

// The program's flags and help.
[[nodiscard]] const Grammar& LumiskWindowless();

}  // namespace sysid::lumisk

#endif  // SYSID_GUI_LUMISK_LUMISK_CLI_H_
