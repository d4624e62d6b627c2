// File: judgement_figures.h
//
// The figures of each judged model of a program (judgements.h): the
// compare plot (the measured output of the validation record against the
// model's simulated and one-step predicted output, the fits in the legend),
// the residuals' autocorrelation and their cross-correlation with the input
// with the 99 % band, the step response and the Bode diagram (magnitude and
// phase up to the Nyquist frequency) against the true plant's, and the
// estimates with ±2σ error bars beside the true values.
#ifndef SYSID_TOOLS_FIGURES_JUDGEMENT_FIGURES_H_
#define SYSID_TOOLS_FIGURES_JUDGEMENT_FIGURES_H_

#include <filesystem>
#include <memory>
#include <string>

#include "judgement.h"
#include "program_figures.h"

namespace sysid::figures {

// The figures of every model of `program` that the report judges, from the
// demonstration folder `folder`, added to `out`; a program that estimates no
// model adds none, one whose models cannot be judged adds a problem.
void JudgementFigures(const std::string& program, const std::filesystem::path& folder,
                      ProgramFigures& out);

// "dumarel", "korvane-f-test": the stem of a model's figures.
[[nodiscard]] std::string ModelStem(const std::string& model);

// The compare plot of `j`: series "measured", "simulated (fit X %)" and
// "one-step predicted (fit Y %)" over the sample k of the validation record.
[[nodiscard]] std::unique_ptr<QChart> ComparePlot(const ModelJudgement& j);

// The residual tests' correlations with their 99 % band.
[[nodiscard]] std::unique_ptr<QChart> ResidualPlot(const ModelJudgement& j);

// The step response and the Bode magnitude (dB) or phase (degrees) of the
// estimated model, against the true plant's where `j` holds it. With a
// sample time T > 0 the axes are in time and in radians per unit of time
// (the Nyquist frequency pi/T); else in samples and radians per sample.
[[nodiscard]] std::unique_ptr<QChart> StepPlot(const ModelJudgement& j, double sample_time = 0.0);
[[nodiscard]] std::unique_ptr<QChart> BodePlot(const ModelJudgement& j, bool magnitude,
                                               double sample_time = 0.0);

}  // namespace sysid::figures

#endif  // SYSID_TOOLS_FIGURES_JUDGEMENT_FIGURES_H_
