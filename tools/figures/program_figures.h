// File: program_figures.h
//
// The figures of each program of the suite, drawn from what the program
// wrote or printed in its folder of a demonstration (FOLDER/<Program>/), read
// by the suite's readers (tools/results): Tessary's estimates and Jorvick's
// converted form are what they printed, which the demonstration's record of
// their runs keeps; Tessary's model is simulated with its own library. The
// true values are the constants the programs use. Isvarde's and Jorvick's
// transfer functions are the answers that the demonstration typed into them,
// read from the same record (FOLDER/Isvarde/demo-run.tsv and the answers
// file it names).
//
// Every figure is built on its own: one whose result file is missing or bad
// is left out, with one line naming the figure and the file, and the others
// are still drawn.
#ifndef SYSID_TOOLS_FIGURES_PROGRAM_FIGURES_H_
#define SYSID_TOOLS_FIGURES_PROGRAM_FIGURES_H_

#include <complex>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bilinear.h"
#include "figure_kit.h"

namespace sysid::figures {

// What one program's figures came to.
struct ProgramFigures {
  std::string program;                // "Dumarel": also its folder's name
  std::vector<Figure> figures;        // those that could be drawn
  std::vector<std::string> problems;  // "<figure> not drawn: <file>: <what>"
};

// Builds one figure into `out`; a bad input (an exception from `build`)
// leaves it out with one line "<name> not drawn: <what>".
void Draw(ProgramFigures& out, const std::string& name, const std::string& caption,
          const std::function<std::unique_ptr<QChart>()>& build);

// The programs in the order of the demonstration.
[[nodiscard]] const std::vector<std::string>& FigurePrograms();

// The figures of `program` (a name of FigurePrograms()) from the
// demonstration folder `folder`, which holds the folder `program`.
[[nodiscard]] ProgramFigures BuildProgramFigures(const std::string& program,
                                                 const std::filesystem::path& folder);

// ---------------------------------------------------------------------------
// Pieces of the figures, for their tests.

// A transfer function as the bilinear programs take it (results/bilinear.h).
using results::TransferFunction;
// The value at frequency `omega` (rad/s): at s = j omega, or z = exp(j omega T).
[[nodiscard]] std::complex<double> FrequencyResponse(const TransferFunction& g, double omega);
// Phases in degrees with the 360-degree jumps between neighbours removed.
[[nodiscard]] std::vector<double> UnwrapDegrees(const std::vector<double>& phases);

// The normalised autocorrelation r(0) .. r(max_lag) of `e`: the sum of
// e(k) e(k + lag) over k, divided by the sum of e(k)^2.
[[nodiscard]] std::vector<double> Autocorrelation(const std::vector<double>& e, int max_lag);

// g(0) .. g(terms - 1) of the impulse response that Fenoval and Hollane
// estimate, for the plant y(k) + a1 y(k-1) + a2 y(k-2) + a3 y(k-3) =
// b1 u(k-1) + b2 u(k-2) + b3 u(k-3) with (a1, a2, a3, b1, b2, b3) =
// `parameters`: g(j) weighs u(k + 1 - j), so g(0) = g(1) = 0 and g(2) = b1.
[[nodiscard]] std::vector<double> MultiStepImpulseResponse(const std::vector<double>& parameters,
                                                           int terms);

}  // namespace sysid::figures

#endif  // SYSID_TOOLS_FIGURES_PROGRAM_FIGURES_H_
