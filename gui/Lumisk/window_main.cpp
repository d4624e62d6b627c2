#include <memory>

#include "dialog_program.h"
#include "lumisk_cli.h"
#include "lumisk_dlg.h"

// The window program of lumisk: its dialog, and the runs that draw a picture.
int main(int argc, char** argv) {
  return sysid::gui::DialogProgramMain(
      argc, argv, "Lumisk",
      [](const std::filesystem::path& dir) {
        return std::make_unique<sysid::lumisk::LumiskDlg>(dir);
      },
      [](const std::vector<std::string>& args, const std::filesystem::path& dir, std::ostream& out,
         std::ostream& err) { return sysid::lumisk::RunLumisk(args, dir, out, err); });
}
