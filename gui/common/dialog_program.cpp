/*
 * Opens the dialog or runs the windowless command, depending on whether arguments remain once Qt's
 * own are taken out.
 */
#include "dialog_program.h"

#include <iostream>

#include <QDialog>

#include "dialog_application.h"

namespace sysid::gui {

int DialogProgramMain(
    int argc, char** argv, const char* application_name,
    const std::function<std::unique_ptr<QDialog>(const std::filesystem::path& dir)>& make_dialog,
    const WindowlessCommand& command) {
  const std::filesystem::path dir = WorkingDirectory(argc > 0 ? argv[0] : nullptr, std::cerr);
  if (dir.empty()) return 1;
  const std::vector<std::string> args = WithoutQtArguments({argv + 1, argv + argc});
  if (args.empty()) {
    // args only picks the branch; argc and argv go on whole, so Qt's own options are kept.
    return RunDialogApplication(argc, argv, application_name, [&] { return make_dialog(dir); });
  }
  return command(args, dir, std::cout, std::cerr);
}

}  // namespace sysid::gui
