#include "korvane_cli.h"
#include "windowless.h"

// korvane without a window loads no window system; the dialog and the runs
// that draw a picture are handed to its window program.
int main(int argc, char** argv) {
  return sysid::gui::WindowlessProgramMain(
      argc, argv, sysid::korvane::KorvaneWindowless(), "korvane-window",
      [](const std::vector<std::string>& args, const std::filesystem::path& dir, std::ostream& out,
         std::ostream& err) { return sysid::korvane::RunKorvaneCommand(args, dir, out, err, {}); });
}
