/*
 * Turns a ModelJudgement into charts: the compare, residual, step and Bode plots, and a bar chart
 * of the estimates with error bars. The plot functions only read the judgement and return a new
 * chart owned by the caller, so they serve models with or without a known true plant. JudgedModels
 * loads a program's models and remembers which ones had their error bars taken through TwoSigma.
 * JudgementFigures then draws the set for each model and consults that memory, so it has to run
 * after the program's own bar charts have been built.
 */
#include "judgement_figures.h"

#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

#include "figure_order.h"
#include "judgements.h"
#include "text.h"

namespace sysid::figures {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Value i lands at x = first + i: with first = -20 the first three values sit at -20, -19 and -18.
QList<QPointF> Indexed(const std::vector<double>& values, int first = 0) {
  QList<QPointF> points;
  points.reserve(static_cast<qsizetype>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) points.append({double(first) + double(i), values[i]});
  return points;
}

// A line without an entry in the legend: the second edge of a band, a tick.
void AddUnnamedLine(QChart& chart, const QList<QPointF>& points, QColor colour, LineRole role) {
  AddLine(chart, "", points, colour, role);
  // Finds the legend entry through the chart's last series, so it must directly follow the AddLine
  // that added it.
  for (QLegendMarker* marker : chart.legend()->markers(chart.series().back())) marker->setVisible(false);
}

QString Fit(double percent) { return QString::number(percent, 'f', 1) + " %"; }

}  // namespace

std::unique_ptr<QChart> ResidualPlot(const ModelJudgement& j) {
  auto chart = NewChart(Q(j.model + ": residual tests of the prediction errors"));
  // The value at index 0 belongs to lag 0 and is left out, so the rest start at lag 1: values 1,
  // 0.1, -0.05 are drawn as (1, 0.1) and (2, -0.05).
  std::vector<double> auto_lags(j.autocorrelation.values.begin() + 1, j.autocorrelation.values.end());
  AddLine(*chart, "autocorrelation r_ee(τ), τ ≥ 1", Indexed(auto_lags, 1), ParameterColor(0),
          LineRole::kEstimate, true);
  AddLine(*chart, "cross-correlation r_eu(τ)", Indexed(j.cross_correlation.values, j.cross_correlation.first_lag),
          ParameterColor(1), LineRole::kEstimate, true);
  const double low = j.cross_correlation.first_lag;
  // The band must span both curves, whichever reaches further. With 25 autocorrelation lags after
  // lag 0 and 41 cross-correlations from lag -20, the latter end at -20 + 41 - 1 = 20, so the band
  // runs from -20 to 25.
  const double high = std::max<double>(double(auto_lags.size()), low + double(j.cross_correlation.values.size()) - 1);
  // One band is drawn for both tests, taken from the autocorrelation; the cross-correlation's own
  // `band` is not used.
  const double band = j.autocorrelation.band;
  AddLine(*chart, "99 % band ±2.58/√N", {{low, band}, {high, band}}, MarkColor(), LineRole::kMark);
  AddUnnamedLine(*chart, {{low, -band}, {high, -band}}, MarkColor(), LineRole::kMark);
  SetValueAxes(*chart, "lag τ", "normalised correlation");
  return chart;
}

std::unique_ptr<QChart> StepPlot(const ModelJudgement& j, double sample_time) {
  auto chart = NewChart(Q(j.model + ": step response"));
  // Sample k is placed at k times the sample time, so k = 5 with T = 0.1 is at 0.5. Without a
  // positive sample time x stays the sample index, and the axis titles below switch on the same
  // condition.
  const auto timed = [sample_time](const std::vector<double>& values) {
    QList<QPointF> points = Indexed(values);
    if (sample_time > 0.0) {
      for (QPointF& point : points) point.setX(point.x() * sample_time);
    }
    return points;
  };
  // Truth and estimate share a colour on purpose of comparison; the line role is what tells them
  // apart.
  if (!j.step_true.empty()) AddLine(*chart, "true plant", timed(j.step_true), ParameterColor(0), LineRole::kTruth);
  AddLine(*chart, "estimated model", timed(j.step_estimated), ParameterColor(0), LineRole::kEstimate);
  if (sample_time > 0.0) {
    SetValueAxes(*chart, "time t", "y(t) for a unit step u");
  } else {
    SetValueAxes(*chart, "sample k", "y(k) for a unit step u");
  }
  return chart;
}

// The Bode diagram's magnitude (dB) or unwrapped phase (degrees), from the
// first frequency above 0 (the axis is logarithmic) to pi.
std::unique_ptr<QChart> BodePlot(const ModelJudgement& j, bool magnitude, double sample_time) {
  // Frequencies are held in radians per sample; dividing by T gives radians per unit of time. T =
  // 0.1 gives a factor of 10 and puts the Nyquist line at about 31.4.
  const double scale = sample_time > 0.0 ? 1.0 / sample_time : 1.0;
  auto chart = NewChart(Q(j.model + (magnitude ? ": Bode magnitude" : ": Bode phase")));
  const auto curve = [magnitude, scale](const std::vector<FrequencyPoint>& points) {
    std::vector<double> phases;
    for (const FrequencyPoint& p : points) phases.push_back(p.phase * 180.0 / std::numbers::pi);
    // Unwrapped over all points, before those at or below frequency 0 are skipped, so that
    // phases[i] still belongs to points[i].
    phases = UnwrapDegrees(phases);
    QList<QPointF> out;
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (points[i].omega <= 0.0) continue;
      // A magnitude of 0.1 is drawn at -20 dB.
      out.append({points[i].omega * scale, magnitude ? 20.0 * std::log10(points[i].magnitude) : phases[i]});
    }
    return out;
  };
  if (!j.frequency_true.empty()) {
    AddLine(*chart, "true plant", curve(j.frequency_true), ParameterColor(0), LineRole::kTruth);
  }
  AddLine(*chart, "estimated model", curve(j.frequency_estimated), ParameterColor(0), LineRole::kEstimate);
  // Taken before the Nyquist line is added: the range comes from the curves alone, and the line is
  // then drawn to exactly that height.
  const AxisRange y = YRangeFrom(*chart, 0.0);
  const double nyquist = std::numbers::pi * scale;
  AddLine(*chart, sample_time > 0.0 ? "Nyquist frequency π/T" : "Nyquist frequency π",
          {{nyquist, y.low}, {nyquist, y.high}}, MarkColor(), LineRole::kMark);
  SetValueAxes(*chart, sample_time > 0.0 ? "ω (rad per unit of time)" : "ω (rad/sample)", magnitude ? "|B/A| (dB)" : "phase of B/A (degrees)", &y, true);
  return chart;
}

namespace {

// The estimates as bars beside the true values, with their ±2σ error bars.
std::unique_ptr<QChart> TwoSigmaPlot(const ModelJudgement& j) {
  QStringList names;
  std::vector<double> truth, estimates, two_sigma;
  for (const ParameterJudgement& p : j.parameters) {
    names << Q(p.name);
    truth.push_back(p.truth);
    estimates.push_back(p.estimate);
    // A singular information gives no usable standard errors, so NaN takes their place and the
    // list keeps one entry per parameter.
    two_sigma.push_back(j.singular ? std::nan("") : 2.0 * p.standard_error);
  }
  return NewBarChart(Q(j.model + ": estimates with ±2σ error bars"), names,
                     {{"true", truth, true}, {"estimate", estimates, false, two_sigma}}, "parameter value");
}

std::string Kind(std::string_view kind) { return "-" + std::string(kind); }

}  // namespace

// Letters and digits are lowered, and a run of other characters becomes one hyphen, with none at
// either end: "Korvane (F-test)" gives "korvane-f-test". A name without letters or digits gives an
// empty stem.
std::string ModelStem(const std::string& model) {
  std::string stem;
  for (const char ch : model) {
    // std::isalnum is undefined for negative values, which a plain char can hold for bytes outside
    // ASCII.
    const unsigned char c = static_cast<unsigned char>(ch);
    if (std::isalnum(c)) {
      stem += static_cast<char>(std::tolower(c));
    } else if (!stem.empty() && stem.back() != '-') {
      stem += '-';
    }
  }
  while (!stem.empty() && stem.back() == '-') stem.pop_back();
  return stem;
}

// The three series are indexed from 0 separately, so they line up only if they start at the same
// sample.
std::unique_ptr<QChart> ComparePlot(const ModelJudgement& j) {
  auto chart = NewChart(Q(j.model + ": the model on the validation record"));
  AddLine(*chart, "measured y", Indexed(j.validation_output), MarkColor(), LineRole::kTruth);
  AddLine(*chart, "simulated (fit " + Fit(j.fit_simulated) + ")", Indexed(j.simulated), ParameterColor(0),
          LineRole::kEstimate);
  AddLine(*chart, "one-step predicted (fit " + Fit(j.fit_predicted) + ")", Indexed(j.predicted), ParameterColor(1),
          LineRole::kEstimate);
  SetValueAxes(*chart, "sample k", "output y(k)");
  return chart;
}

// Leaves models_ empty both for a program that estimates no model and for a failed judgement; only
// the failure adds a problem.
JudgedModels::JudgedModels(const std::string& program, const std::filesystem::path& folder, ProgramFigures& out) {
  if (!results::JudgesModels(program)) return;
  results::ProgramJudgement judgement = results::JudgeProgram(folder, program, results::DemoEncoding(folder));
  if (!judgement.failure.empty()) {
    out.problems.push_back(program + "'s models not judged: " + judgement.failure);
    return;
  }
  models_ = std::move(judgement.models);
}

std::vector<double> JudgedModels::TwoSigma(const std::string& model, const QStringList& parameters) {
  const auto j = std::find_if(models_.begin(), models_.end(), [&](const ModelJudgement& m) { return m.model == model; });
  if (j == models_.end() || j->singular) return {};
  // Reached only when there are error bars to give. An unknown or singular model stays unmarked,
  // so JudgementFigures still draws a singular one its own chart. Repeated calls add the name
  // again, which OnBarChart does not mind.
  on_bar_charts_.push_back(model);
  std::vector<double> out;
  for (const QString& name : parameters) {
    const auto p = std::find_if(j->parameters.begin(), j->parameters.end(),
                                [&](const ParameterJudgement& q) { return Q(q.name) == name; });
    // NaN holds the place of an unknown parameter, so the result matches `parameters` index by
    // index.
    out.push_back(p == j->parameters.end() ? std::nan("") : 2.0 * p->standard_error);
  }
  return out;
}

bool JudgedModels::OnBarChart(const std::string& model) const {
  return std::find(on_bar_charts_.begin(), on_bar_charts_.end(), model) != on_bar_charts_.end();
}

void JudgementFigures(const JudgedModels& judged, ProgramFigures& out) {
  for (const ModelJudgement& j : judged.models()) {
    const std::string stem = ModelStem(j.model);
    Draw(out, stem + Kind(kCompareKind),
         StrFormat("%s on the validation record (%d samples, seed %llu): the measured output, the simulated "
                   "output (fit %.1f %%) and the one-step prediction (fit %.1f %%)",
                   j.model.c_str(), j.validation_length, static_cast<unsigned long long>(j.validation_seed),
                   j.fit_simulated, j.fit_predicted),
         [&] { return ComparePlot(j); });
    Draw(out, stem + Kind(kResidualsKind),
         StrFormat("%s: the autocorrelation of the prediction errors and their cross-correlation with the input, "
                   "with the 99 %% band ±2.58/√N (%d and %d lags outside)",
                   j.model.c_str(), j.autocorrelation.outside, j.cross_correlation.outside),
         [&] { return ResidualPlot(j); });
    // No sample time is passed to this or the Bode plots, so their axes are in samples and radians
    // per sample.
    Draw(out, stem + Kind(kStepKind), j.model + ": the step response of the estimated model against the true plant's",
         [&] { return StepPlot(j); });
    Draw(out, stem + Kind(kBodeMagnitudeKind),
         j.model + ": the magnitude of B/A in dB up to the Nyquist frequency, the estimated model against the true plant",
         [&] { return BodePlot(j, true); });
    Draw(out, stem + Kind(kBodePhaseKind),
         j.model + ": the phase of B/A in degrees up to the Nyquist frequency, the estimated model against the true plant",
         [&] { return BodePlot(j, false); });
    // Asked at the moment of drawing: a TwoSigma call made later would leave the same error bars
    // on two charts.
    if (!judged.OnBarChart(j.model)) {
      Draw(out, stem + "-two-sigma", j.model + ": each estimate with its ±2σ error bar beside the true value",
           [&] { return TwoSigmaPlot(j); });
    }
  }
}

}  // namespace sysid::figures
