// sysid-figures FOLDER: draws the figures of every program of the suite from
// what the programs wrote in the demonstration folder FOLDER (one folder per
// program, as scripts/demo leaves it) into FOLDER/figures/, each as PNG and
// SVG. A figure whose result file is missing or bad is one line on standard
// error naming the figure and the file; the other figures are still drawn.
// sysid-figures --lab FOLDER draws instead the figures of sysid-lab's
// experiments from FOLDER/lab/ (scripts/run-lab) into FOLDER/lab/figures/;
// sysid-figures --fit FOLDER those of a sysid-fit folder into FOLDER/figures/.
#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "command_line.h"
#include "fit_figures.h"
#include "folder_files.h"
#include "lab_figures.h"
#include "program_figures.h"

namespace {

const sysid::Grammar& FiguresGrammar() {
  static const sysid::Grammar grammar{
      "sysid-figures",
      "",
      "",
      {{"",
        "",
        {"FOLDER [--program PROGRAM ...]", "--lab FOLDER", "--fit FOLDER"},
        "Draws the figures of the suite's programs from the result files they wrote in a\n"
        "demonstration folder (FOLDER/Dumarel, FOLDER/Brevane, ...) into FOLDER/figures/,\n"
        "each as <program>-<what>.png and .svg. FOLDER is the demonstration folder\n"
        "(scripts/demo FOLDER).\n",
        {"FOLDER"},
        {{"program", "PROGRAM", "",
          "draw only the figures of PROGRAM (Dumarel, Brevane, ...;\nmay be repeated)",
          sysid::Choice(sysid::figures::FigurePrograms()), 1, true},
         {"lab", "", "",
          "draw instead the figures of sysid-lab's experiments from\n"
          "FOLDER/lab/ (scripts/run-lab) into FOLDER/lab/figures/, each as\n"
          "<experiment>-<what>.png and .svg",
          sysid::Switch()},
         {"fit", "", "", "draw instead the figures of a sysid-fit folder (its fit.json and\n"
          "CSV files) into FOLDER/figures/, each as fit-<what>.png and .svg",
          sysid::Switch()}},
        "A figure whose result file is missing or bad is one line on standard error;\n"
        "the other figures are still drawn.\n"
        "\n"
        "Exit status: 0 every figure drawn; 1 a figure not drawn, FOLDER is not a\n"
        "folder, or a flag's value is refused; 2 for a bad command line.\n"}},
      "",
      true};
  return grammar;
}

// A folder that exists, or a refusal naming it.
void RequireFolder(const std::filesystem::path& folder) {
  if (!std::filesystem::is_directory(folder)) {
    throw sysid::CommandLineValueError(folder.string() + " is not a folder");
  }
}

int DrawFigures(const sysid::CommandLine& line) {
  const std::filesystem::path folder(line.positionals().front());
  const std::vector<int> chosen_indexes = line.Choices("program");
  const bool lab_mode = line.Has("lab");
  const bool fit_mode = line.Has("fit");
  if (lab_mode && !chosen_indexes.empty()) {
    throw sysid::CommandLineUsageError("--lab draws the experiments, not --program");
  }
  if (fit_mode && (lab_mode || !chosen_indexes.empty())) {
    throw sysid::CommandLineUsageError("--fit draws a fit's figures, not --lab or --program");
  }
  RequireFolder(folder);
  if (lab_mode) RequireFolder(folder / "lab");
  // The folders read and written must lie inside FOLDER (results/folder_files.h).
  try {
    if (lab_mode) (void)sysid::results::SubFolder(folder, "lab");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sysid-figures: %s\n", e.what());
    return 1;
  }
  std::vector<std::string> chosen;
  for (int index : chosen_indexes) chosen.push_back(sysid::figures::FigurePrograms()[index]);

  const std::filesystem::path relative_out = lab_mode ? "lab/figures" : "figures";
  const std::filesystem::path out = folder / relative_out;
  // Checked before it is created (a dangling link there would create its
  // target) and after.
  const auto outside = [&] {
    try {
      (void)sysid::results::SubFolder(folder, relative_out);
      return false;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "sysid-figures: %s; no figure is written\n", e.what());
      return true;
    }
  };
  if (outside()) return 1;
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  if (ec) {
    std::fprintf(stderr, "sysid-figures: %s: cannot be created\n", out.string().c_str());
    return 1;
  }
  if (outside()) return 1;

  int problems = 0;
  static const std::vector<std::string> kFit = {"fit"};
  const std::vector<std::string>& names =
      fit_mode ? kFit : lab_mode ? sysid::figures::LabExperiments() : sysid::figures::FigurePrograms();
  for (const std::string& name : names) {
    if (!chosen.empty() && std::find(chosen.begin(), chosen.end(), name) == chosen.end()) continue;
    sysid::figures::ProgramFigures figures =
        fit_mode   ? sysid::figures::BuildFitFigures(folder)
        : lab_mode ? sysid::figures::BuildLabFigures(name, folder / "lab")
                   : sysid::figures::BuildProgramFigures(name, folder);
    for (const auto& figure : figures.figures) {
      try {
        const auto paths = sysid::figures::SaveFigure(figure, out);
        std::printf("%s  (and .svg)\n    %s\n", paths.front().string().c_str(),
                    figure.caption.c_str());
      } catch (const std::exception& e) {
        figures.problems.push_back(figure.name + " not written: " + e.what());
      }
    }
    for (const std::string& problem : figures.problems) {
      std::fprintf(stderr, "sysid-figures: %s\n", problem.c_str());
      ++problems;
    }
  }
  std::fflush(stdout);
  return problems == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Figures are drawn offscreen: no display is needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // QApplication takes Qt's own arguments (-platform, ...) out of argv.
  QApplication app(argc, argv);
  QApplication::setApplicationName("sysid-figures");
  const int status = sysid::RunCommandLine(FiguresGrammar(), {argv + 1, argv + argc}, std::cout,
                                           std::cerr, DrawFigures);
  std::fflush(stdout);
  return status;
}
