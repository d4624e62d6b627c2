#include <memory>

#include "dialog_program.h"
#include "korvane_cli.h"
#include "korvane_dlg.h"

// The window program of korvane: its dialog, and the runs that draw a picture.
int main(int argc, char** argv) {
  return sysid::gui::DialogProgramMain(
      argc, argv, "Korvane",
      [](const std::filesystem::path& dir) {
        return std::make_unique<sysid::korvane::KorvaneDlg>(dir);
      },
      [](const std::vector<std::string>& args, const std::filesystem::path& dir, std::ostream& out,
         std::ostream& err) { return sysid::korvane::RunKorvaneCommand(args, dir, out, err); });
}
