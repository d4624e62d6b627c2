// sysid-figures FOLDER: draws the figures of every program of the suite from
// what the programs wrote in the demonstration folder FOLDER (one folder per
// program, as scripts/demo leaves it) into FOLDER/figures/, each as PNG and
// SVG. A figure whose result file is missing or bad is one line on standard
// error naming the figure and the file; the other figures are still drawn.
// sysid-figures --lab FOLDER draws instead the figures of sysid-lab's
// experiments from FOLDER/lab/ (scripts/run-lab) into FOLDER/lab/figures/.
#include <QApplication>
#include <QCommandLineParser>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "folder_files.h"
#include "lab_figures.h"
#include "program_figures.h"

int main(int argc, char** argv) {
  // Figures are drawn offscreen: no display is needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName("sysid-figures");

  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Draws the figures of the suite's programs from the result files they wrote in a\n"
      "demonstration folder (FOLDER/Dumarel, FOLDER/Brevane, ...) into FOLDER/figures/,\n"
      "each as <program>-<what>.png and .svg.");
  parser.addHelpOption();
  parser.addPositionalArgument("FOLDER", "the demonstration folder (scripts/demo FOLDER)");
  const QCommandLineOption only(
      "program", "draw only the figures of PROGRAM (Dumarel, Brevane, ...; may be repeated)",
      "PROGRAM");
  parser.addOption(only);
  const QCommandLineOption lab(
      "lab",
      "draw instead the figures of sysid-lab's experiments from FOLDER/lab/ (scripts/run-lab)\n"
      "into FOLDER/lab/figures/, each as <experiment>-<what>.png and .svg");
  parser.addOption(lab);
  parser.process(app);

  const QStringList positional = parser.positionalArguments();
  if (positional.size() != 1) {
    std::fprintf(stderr, "sysid-figures: give one FOLDER (see --help)\n");
    return 1;
  }
  const std::filesystem::path folder(positional.front().toStdString());
  if (!std::filesystem::is_directory(folder)) {
    std::fprintf(stderr, "sysid-figures: %s is not a folder\n", folder.string().c_str());
    return 1;
  }
  const QStringList chosen = parser.values(only);
  for (const QString& name : chosen) {
    const auto& all = sysid::figures::FigurePrograms();
    if (std::find(all.begin(), all.end(), name.toStdString()) == all.end()) {
      std::fprintf(stderr, "sysid-figures: --program %s: not a program of the suite\n",
                   name.toStdString().c_str());
      return 1;
    }
  }
  const bool lab_mode = parser.isSet(lab);
  if (lab_mode && !chosen.isEmpty()) {
    std::fprintf(stderr, "sysid-figures: --lab draws the experiments, not --program\n");
    return 1;
  }
  // The folders read and written must lie inside FOLDER (results/folder_files.h).
  try {
    if (lab_mode && !sysid::results::SubFolder(folder, "lab")) {
      std::fprintf(stderr, "sysid-figures: %s is not a folder\n", (folder / "lab").string().c_str());
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sysid-figures: %s\n", e.what());
    return 1;
  }
  const std::filesystem::path relative_out = lab_mode ? "lab/figures" : "figures";
  const std::filesystem::path out = folder / relative_out;
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  try {
    if (ec || !sysid::results::SubFolder(folder, relative_out)) {
      std::fprintf(stderr, "sysid-figures: %s: cannot be created\n", out.string().c_str());
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sysid-figures: %s; no figure is written\n", e.what());
    return 1;
  }

  int problems = 0;
  const std::vector<std::string>& names =
      lab_mode ? sysid::figures::LabExperiments() : sysid::figures::FigurePrograms();
  for (const std::string& name : names) {
    if (!chosen.isEmpty() && !chosen.contains(QString::fromStdString(name))) continue;
    sysid::figures::ProgramFigures figures =
        lab_mode ? sysid::figures::BuildLabFigures(name, folder / "lab")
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
