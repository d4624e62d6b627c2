#include "lumisk_cli.h"
#include "windowless.h"

// lumisk without a window loads no window system; the dialog and the runs
// that draw a picture are handed to its window program.
int main(int argc, char** argv) {
  return sysid::gui::WindowlessProgramMain(
      argc, argv, sysid::lumisk::LumiskWindowless(), "lumisk-window",
      [](const std::vector<std::string>& args, const std::filesystem::path& dir, std::ostream& out,
         std::ostream& err) { return sysid::lumisk::RunLumisk(args, dir, out, err, {}); });
}
