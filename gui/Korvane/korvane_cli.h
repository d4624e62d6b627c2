// File: korvane_cli.h
//
// `korvane --run`: what the dialog's run button does, without a window, on
// the windowless layer of gui/common (windowless.h): the same flags as
// lumisk's for the same fields, the panes printed as text or JSON.

#ifndef SYSID_GUI_KORVANE_KORVANE_CLI_H_
#define SYSID_GUI_KORVANE_KORVANE_CLI_H_

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "korvane.h"
#include "windowless.h"

namespace sysid::korvane {

// What draws the picture of a run for --png (WriteKorvanePng, korvane_png.h):
// "" when it was written, otherwise why not.
using KorvanePicture =
    std::function<std::string(const KorvaneResult& result, const std::filesystem::path& file)>;

// Runs the command line `args` (without the program name) in `dir` and
// returns the exit status (windowless.h); --png draws through `picture`.
int RunKorvaneCommand(const std::vector<std::string>& args, const std::filesystem::path& dir,
                      std::ostream& out, std::ostream& err, const KorvanePicture& picture);
// The same with the picture drawn by WriteKorvanePng (korvane_png.h, Qt).
int RunKorvaneCommand(const std::vector<std::string>& args, const std::filesystem::path& dir,
                      std::ostream& out, std::ostream& err);

// The program's flags and help.
[[nodiscard]] const Grammar& KorvaneWindowless();

}  // namespace sysid::korvane

#endif  // SYSID_GUI_KORVANE_KORVANE_CLI_H_
