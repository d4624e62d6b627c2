// File: judgement_figures.h
//
// The figures of each judged model of a program (judgements.h): the
// compare plot (the measured output of the validation record against the
// model's simulated and one-step predicted output, the fits in the legend),
// the residuals' autocorrelation and their cross-correlation with the input
// with the 99 % band, the step response and the Bode diagram (magnitude and
// phase up to the Nyquist frequency) against the true plant's. The estimates'
// ±2σ error bars are drawn on the program's own bar chart of its estimates
// where it has one; a model without one gets a bar chart of its estimates
// against the truth with their error bars, "<stem>-two-sigma".
#ifndef SYSID_TOOLS_FIGURES_JUDGEMENT_FIGURES_H_
#define SYSID_TOOLS_FIGURES_JUDGEMENT_FIGURES_H_

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QStringList>

#include "judgement.h"
#include "program_figures.h"

namespace sysid::figures {

// The judged models of one program, for its figures: a bar chart of a
// model's estimates takes their ±2σ from here (TwoSigma), and the model then
// needs no chart of its own for them.
class JudgedModels {
 public:
  // The models of `program` from the demonstration folder `folder`; none
  // for a program that estimates no model, and none, with a problem added to
  // `out`, when they cannot be judged.
  JudgedModels(const std::string& program, const std::filesystem::path& folder, ProgramFigures& out);

  [[nodiscard]] const std::vector<ModelJudgement>& models() const { return models_; }
  // Two standard errors of each estimate of `model` named in `parameters`,
  // NaN where the model has no such parameter, none where there is no such
  // model or its information was singular. Marks the model's estimates as drawn.
  [[nodiscard]] std::vector<double> TwoSigma(const std::string& model, const QStringList& parameters);
  [[nodiscard]] bool OnBarChart(const std::string& model) const;

 private:
  std::vector<ModelJudgement> models_;
  std::vector<std::string> on_bar_charts_;
};

// The figures of every model of `judged`, added to `out`.
void JudgementFigures(const JudgedModels& judged, ProgramFigures& out);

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
