/*
 * Opens the window and runs Qt's event loop until it is closed, or answers the command line
 * without opening it. Arguments left once Qt's own are taken out go to RunCommandLine, whose exit
 * status is returned before a QApplication exists, so that path needs no display.
 */
#include <QApplication>
#include <QSettings>

#include <iostream>
#include <string>
#include <vector>

#include "app_icon.h"
#include "command_line.h"
#include "dialog_application.h"
#include "lab_window.h"
#include "windowless.h"

namespace {

// The table has no flags or named commands; it serves for the help text and for refusing
// arguments.
const sysid::Grammar& WindowGrammar() {
  static const sysid::Grammar grammar{
      "sysid-lab-window",
      "",
      "",
      {sysid::Command{"", "", {}, "The experiments of sysid-lab in a window: choose an experiment (tracking,\n"
      "bias, convergence, order), change its settings with the sliders and spin\n"
      "boxes, which hold every value to the range sysid-lab takes, and its figures\n"
      "are redrawn as soon as the runs are done. Every change starts a new\n"
      "computation on all cores and stops the one under way; a bar shows its\n"
      "progress, and one that fails shows its message and leaves the last figures.\n"
      "\"Copy command line\" puts the sysid-lab command that writes the numbers\n"
      "shown on the clipboard; \"Save figure...\" writes the figure shown as PNG and\n"
      "SVG. The last experiment and its settings are shown again at the next start\n"
      "(~/.config/sysid-suite/sysid-lab-window.conf).\n",
      {}, {},
      "Qt's own arguments (-platform offscreen, -style fusion, ...) go to Qt.\n"
      "\n"
      "Exit status: 0 when the window is closed; 2 for an argument it does not take.\n"}},
      ""};
  return grammar;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args =
      sysid::gui::WithoutQtArguments(std::vector<std::string>(argv + 1, argv + argc));
  if (!args.empty()) {
    return sysid::RunCommandLine(WindowGrammar(), args, std::cout, std::cerr,
                                 [](const sysid::CommandLine& line) {
                                   // Each line that gets this far is refused, naming its first
                                   // positional argument or, if it has none, an empty one.
                                   throw sysid::CommandLineUsageError(
                                       "unexpected argument " + sysid::QuotedValue(line.positionals().empty() ? "" : line.positionals().front()));
                                   // Not reached, but it gives the lambda its int result.
                                   return 0;
                                 });
  }
  QApplication application(argc, argv);
  sysid::gui::KeepCNumbers();
  QApplication::setApplicationName("sysid-lab-window");
  QApplication::setOrganizationName("sysid-suite");
  QApplication::setWindowIcon(sysid::gui::ApplicationIcon());
  // Takes its file from the organization and application names, so both have to be set before. It
  // is declared ahead of the window, which keeps a reference to it.
  QSettings settings;
  sysid::lab_window::LabWindow window(settings);
  window.show();
  return QApplication::exec();
}
