#include <memory>

#include "lumisk_cli.h"
#include "lumisk_dlg.h"
#include "windowless.h"

int main(int argc, char** argv) {
  return sysid::gui::DialogProgramMain(
      argc, argv, "Lumisk",
      [](const std::filesystem::path& dir) {
        return std::make_unique<sysid::lumisk::LumiskDlg>(dir);
      },
      sysid::lumisk::RunLumisk);
}
