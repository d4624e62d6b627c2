/*
 * Turns the result files of each program into charts and collects them, with one line for each
 * figure that could not be drawn, in a ProgramFigures. BuildProgramFigures settles the folder,
 * finds the program's builder by name, judges the models, runs the builder and finally adds the
 * judgement figures. Most builders hand Draw a function that reads its files and returns a chart,
 * so an exception costs that one figure and the next is still tried. The Bode charts bypass Draw
 * because two of them share one read. The numeric functions at the end compute curves that are not
 * read from a file.
 */
#include "program_figures.h"

#include <map>
#include <string_view>

#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "brevane.h"
#include "corvath.h"
#include "dumarel.h"
#include "elvaris.h"
#include "figure_order.h"
#include "garvent.h"
#include "isvarde.h"
#include "judgement_figures.h"
#include "korvane.h"
#include "lumisk.h"
#include "multi_step.h"
#include "bilinear.h"
#include "folder_files.h"
#include "program_results.h"
#include "suite_parts.h"
#include "tessary.h"

namespace sysid::figures {
namespace {

namespace fs = std::filesystem;

// The threshold of Korvane's F-test (FTestSearch selects the highest order
// whose statistic exceeds it); Corvath prints the same statistic and leaves
// the choice to its reader, so its figure draws Korvane's threshold.
using korvane::kFTestThreshold;
// Lags of the residual autocorrelation.
constexpr int kAutocorrelationLags = 20;

// fromStdString decodes UTF-8, which the titles holding ±, σ or π rely on.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// The row number from 0 goes through `x`, so the caller alone decides which sample or step a row
// stands for. Each row must have an entry at `column`, which is indexed without a check; no rows
// give an empty list.
QList<QPointF> Column(const results::Trajectory& rows, std::size_t column,
                      const std::function<double(std::size_t row)>& x) {
  QList<QPointF> points;
  points.reserve(static_cast<qsizetype>(rows.size()));
  for (std::size_t i = 0; i < rows.size(); ++i) points.append({x(i), rows[i][column].value});
  return points;
}

// Two end points are enough because the chart joins them with a straight line.
QList<QPointF> Flat(double from, double to, double value) { return {{from, value}, {to, value}}; }

// A vertical line at `x` over the chart's y range, in the mark style.
void AddVertical(QChart& chart, const QString& name, double x, const AxisRange& y) {
  // The line is only as tall as `y`, so callers pass the same range that they then give to
  // SetValueAxes.
  AddLine(chart, name, {{x, y.low}, {x, y.high}}, MarkColor(), LineRole::kMark);
}

// Leaves `series`'s entry out of the legend (the second line of a band).
void HideFromLegend(QChart& chart, QAbstractSeries* series) {
  // The series must already be in the chart, since the legend finds its markers by series. Only
  // the entry disappears; the line itself stays drawn.
  for (QLegendMarker* marker : chart.legend()->markers(series)) marker->setVisible(false);
}

// ---------------------------------------------------------------------------

void DumarelFigures(const fs::path& dir, JudgedModels&, ProgramFigures& out) {
  using namespace sysid::dumarel;
  // Everything that can fail, the reading included, happens inside the function given to Draw, so
  // a bad file ends as a problem line under this figure's name.
  Draw(out, "dumarel-estimates",
       "a(k) and b(k) after each of the 900 steps (递推结果.txt) against the true values, "
       "which switch at k = 300",
       [&] {
         const results::Trajectory rows = results::ReadDumarel(dir);
         auto chart = NewChart("Dumarel: recursive least squares, forgetting factor 0.99");
         // These are the x values of the first and the last row: with 900 steps, row 0 is k = 2
         // and row 899 is k = 901, so the truth spans exactly the estimates.
         const double first = 2.0, last = kDumarelSteps + 1.0;
         const char* names[] = {"a", "b"};
         const double before[] = {kTrueParametersBeforeSwitch.a, kTrueParametersBeforeSwitch.b};
         const double after[] = {kTrueParametersAfterSwitch.a, kTrueParametersAfterSwitch.b};
         for (int p = 0; p < 2; ++p) {
           // Step i (from 0) has the target y(i + 2).
           AddLine(*chart, QString("%1 estimate").arg(names[p]),
                   Column(rows, p, [](std::size_t i) { return i + 2.0; }), ParameterColor(p),
                   LineRole::kEstimate);
           // Two of the four points share x = kSwitchSample, which draws the switch as a vertical
           // step. Without the pair the truth would slope from one value to the other.
           AddLine(*chart, QString("%1 true").arg(names[p]),
                   {{first, before[p]}, {double(kSwitchSample), before[p]},
                    {double(kSwitchSample), after[p]}, {last, after[p]}},
                   ParameterColor(p), LineRole::kTruth);
         }
         // The range starts at k = 22, past the first steps, so that the start-up swings of the
         // recursion do not squeeze the rest of the curve.
         const AxisRange y = YRangeFrom(*chart, first + 20);
         SetValueAxes(*chart, "sample k", "parameter value", &y);
         return chart;
       });
}

void BrevaneFigures(const fs::path& dir, JudgedModels&, ProgramFigures& out) {
  using namespace sysid::brevane;
  Draw(out, "brevane-window",
       "the sliding-window estimates (mdata.txt) against the true trajectories (tdata.txt), "
       "and the window step at which both lie within 1 percent",
       [&] {
         const results::BrevaneResults r = results::ReadBrevane(dir);
         const results::Trajectory& truth = r.truth;
         const results::Trajectory& rows = r.estimates;
         // The number of rows of a run that went through its last window step: one for the batch
         // estimate and one for each step after it. Fewer rows are taken below to mean that the
         // stop rule ended the run.
         const std::size_t full = 1 + kEndWindowStep - kFirstWindowStep;
         auto chart = NewChart("Brevane: least squares over a sliding window of 200 samples");
         // The batch estimate covers samples 2 .. 201; window step j adds
         // sample 201 + j.
         const auto newest = [](std::size_t j) { return kFirstWindowStep + 1.0 + double(j); };
         const char* names[] = {"a", "b"};
         for (int p = 0; p < 2; ++p) {
           AddLine(*chart, QString("%1 estimate").arg(names[p]), Column(rows, p, newest),
                   ParameterColor(p), LineRole::kEstimate);
           // The truth has a row for each sample from 0 and is plotted at its own index, while the
           // estimates are shifted to the newest sample of their window. Only with that shift do
           // the two share one time axis.
           AddLine(*chart, QString("%1 true").arg(names[p]),
                   Column(truth, p, [](std::size_t k) { return double(k); }), ParameterColor(p),
                   LineRole::kTruth);
         }
         // Taken before the vertical line is added, since that line needs the finished range for
         // its end points.
         const AxisRange y = YRangeFrom(*chart, 0.0);
         // The x of the last estimate, which needs at least one row. The mark goes there in both
         // cases; only its label depends on how the run ended.
         const double last = newest(rows.size() - 1);
         if (rows.size() < full) {
           AddVertical(*chart,
                       QString("both within %1 %: sample %2")
                           .arg(kStopTolerance * 100)
                           .arg(last),
                       last, y);
         } else {
           AddVertical(*chart, QString("last step, never within 1 %"), last, y);
         }
         SetValueAxes(*chart, "sample k (newest sample in the window)", "parameter value", &y);
         return chart;
       });
}

// Coefficient trajectories of a recursion, one row per step, against the
// truth; `x_of_row` gives the step of each row.
std::unique_ptr<QChart> TrajectoryChart(const QString& title,
                                        const results::Trajectory& rows,
                                        const std::vector<const char*>& names,
                                        const std::vector<double>& truth,
                                        const std::function<double(std::size_t)>& x_of_row,
                                        const QString& x_title) {
  // `names`, `truth` and the columns of `rows` go together by position, so entry p of each must
  // mean the same coefficient. There must be at least one row, because the first and the last row
  // set the ends of the truth lines.
  auto chart = NewChart(title);
  const double first = x_of_row(0), last = x_of_row(rows.size() - 1);
  for (std::size_t p = 0; p < names.size(); ++p) {
    AddLine(*chart, QString("%1 estimate").arg(names[p]), Column(rows, p, x_of_row),
            ParameterColor(int(p)), LineRole::kEstimate);
    AddLine(*chart, QString("%1 true").arg(names[p]), Flat(first, last, truth[p]),
            ParameterColor(int(p)), LineRole::kTruth);
  }
  // The first 5 percent of the span is left out of the y range, as the early estimates can be far
  // off. For steps 1 to 401 the range starts at 1 + 0.05 * 400 = 21. The early points stay in the
  // series and may run off the chart.
  const AxisRange y = YRangeFrom(*chart, first + 0.05 * (last - first));
  SetValueAxes(*chart, x_title, "parameter value", &y);
  return chart;
}

void GarventFigures(const fs::path& dir, JudgedModels&, ProgramFigures& out) {
  using namespace sysid::garvent;
  Draw(out, "garvent-estimates",
       "a1, a2, b1, b2, c1, c2 after each step (Data3.txt) against their true values",
       [&] {
         const results::Trajectory rows = results::ReadGarvent(dir);
         // The last row is copied into the fixed-size array that the stop rule takes, so a row
         // must not be longer than that array. Whether the run converged is worked out again from
         // these values, not read from the file.
         GarventParameters last{};
         const std::vector<double> last_row = results::Values(rows.back());
         std::copy(last_row.begin(), last_row.end(), last.begin());
         const QString title =
             GarventStopRuleMet(last)
                 ? QString("Garvent: extended least squares, all within 0.01 at step %1")
                       .arg(rows.size())
                 : QString("Garvent: recursive extended least squares");
         // Rows are numbered from 1 here, so the last point lies at x = rows.size(), the same step
         // that the title names. The names must keep the column order of the file.
         return TrajectoryChart(title, rows, {"a1", "a2", "b1", "b2", "c1", "c2"},
                                {kGarventTruth.begin(), kGarventTruth.end()},
                                [](std::size_t i) { return i + 1.0; },
                                "step (line of Data3.txt)");
       });
}

void ElvarisFigures(const fs::path& dir, JudgedModels&, ProgramFigures& out) {
  using namespace sysid::elvaris;
  Draw(out, "elvaris-estimates",
       "a1, a2, b1, b2 after each of the 600 steps (IV.txt) against their true values", [&] {
         const results::Trajectory rows = results::ReadElvaris(dir).steps;
         // Unlike Garvent's, these rows are numbered from 0: the first row is plotted at n = 0.
         return TrajectoryChart("Elvaris: recursive instrumental variables", rows,
                                {"a1", "a2", "b1", "b2"},
                                {kElvarisTruth.begin(), kElvarisTruth.end()},
                                [](std::size_t n) { return double(n); }, "step n (N of IV.txt)");
       });
}

void CorvathFigures(const fs::path& dir, JudgedModels&, ProgramFigures& out) {
  using namespace sysid::corvath;
  Draw(out, "corvath-loss", "the loss v(n) of the least-squares fit of each order (shuchu.txt)",
       [&] {
         const results::CorvathResults r = results::ReadCorvath(dir);
         QList<QPointF> loss;
         // The first loss belongs to order 1, hence the offset of 1.
         for (std::size_t i = 0; i < r.loss.size(); ++i) loss.append({i + 1.0, r.loss[i].value});
         auto chart = NewChart("Corvath: loss of the least-squares fit against the order");
         AddLine(*chart, "loss v(n)", loss, ParameterColor(0), LineRole::kEstimate, true);
         SetValueAxes(*chart, "model order n", "loss v(n) = e^T e");
         return chart;
       });
  Draw(out, "corvath-f", "the F statistic t(n) of each order against the order below (shuchu.txt)",
       [&] {
         // The file is read again rather than shared with the loss chart, which keeps the two
         // figures independent: each can fail on its own.
         const results::CorvathResults r = results::ReadCorvath(dir);
         QList<QPointF> t;
         for (std::size_t i = 0; i < r.f_statistic.size(); ++i) {
           // An F statistic compares an order with the one below, so the first entry is order 2
           // against order 1. The threshold line starts at 2 for the same reason.
           t.append({i + 2.0, r.f_statistic[i].value});
         }
         auto chart = NewChart("Corvath: F statistic of order n against order n - 1");
         AddLine(*chart, "F statistic t(n)", t, ParameterColor(1), LineRole::kEstimate, true);
         AddLine(*chart, QString("threshold %1").arg(kFTestThreshold),
                 Flat(2.0, kCorvathHighestOrder, kFTestThreshold), MarkColor(), LineRole::kMark);
         SetValueAxes(*chart, "model order n", "t(n)");
         return chart;
       });
}

// One builder serves both programs. `config` chooses the files and the number of plant parameters,
// while `program` chooses the titles, the figure names and the key for the error bars, so the two
// must belong together.
void MultiStepFigures(const fenoval::MultiStepConfig& config, const std::string& program,
                      const fs::path& dir, JudgedModels& judged, ProgramFigures& out) {
  using namespace sysid::fenoval;
  // A name other than "Fenoval" is labelled as Hollane, so a third program would need its own case
  // here and in `stem`.
  const std::string title_name = program == "Fenoval" ? "Fenoval" : "Hollane";
  const std::string stem = program == "Fenoval" ? "fenoval" : "hollane";
  Draw(out, stem + "-impulse",
       std::string("the estimated impulse response g(0) .. g(50) (") + config.impulse_file +
           ") against the true plant's",
       [&] {
         const std::vector<double> g = results::ReadMultiStepImpulse(dir, config);
         // The true response is computed with the same indexing as the estimate, where g(0) = g(1)
         // = 0 and g(2) = b1, so the curves can be compared term by term.
         const std::vector<double> truth = MultiStepImpulseResponse(
             {kPlantTruth.begin(), kPlantTruth.end()}, kImpulseTerms);
         QList<QPointF> estimate, true_points;
         for (int j = 0; j < kImpulseTerms; ++j) {
           estimate.append({double(j), g[j]});
           true_points.append({double(j), truth[j]});
         }
         auto chart = NewChart(Q(title_name + ": stage 1, impulse response"));
         AddLine(*chart, "g(j) estimate", estimate, ParameterColor(0), LineRole::kEstimate, true);
         // One parameter sequence: the truth in the mark colour, so that it
         // shows beside an estimate that lies on it.
         AddLine(*chart, "g(j) true", true_points, MarkColor(), LineRole::kTruth);
         SetValueAxes(*chart, "term j (g(j) weighs u(k + 1 - j))", "g(j)");
         return chart;
       });
  Draw(out, stem + "-estimates",
       std::string("stage 2 (plant) and stage 3 (noise filter) estimates (") + config.result_file +
           ") against the true values, with their ±2σ error bars (two standard errors)",
       [&] {
         // Only the first n of the six plant parameters are shown. With n = 5 the categories are
         // a1, a2, a3, b1, b2, d1, d2, and the estimate and the truth are cut to the same n so
         // that the bars line up.
         const int n = config.plant_parameters;
         const results::MultiStepResults r = results::ReadMultiStep(dir, config);
         std::vector<double> estimate = results::Values(r.plant);
         for (const results::Number& d : r.noise) estimate.push_back(d.value);
         QStringList categories = {"a1", "a2", "a3", "b1", "b2", "b3"};
         categories = categories.mid(0, n);
         categories << "d1" << "d2";
         std::vector<double> truth(kPlantTruth.begin(), kPlantTruth.begin() + n);
         truth.insert(truth.end(), kNoiseFilterTruth.begin(), kNoiseFilterTruth.end());
         // The error bars are looked up by the same category list that labels the bars, so names
         // and bars must keep one order. The truth is exact and is given none.
         return NewBarChart(Q(title_name + ": stages 2 and 3 against the truth, ±2σ"), categories,
                            {{"true", truth, true},
                             {"estimate", estimate, false, judged.TwoSigma(program, categories)}},
                            "parameter value");
       });
}

void TessaryFigures(const fs::path& dir, JudgedModels&, ProgramFigures& out) {
  using namespace sysid::tessary;
  Draw(out, "tessary-states",
       "the measured states (simu.txt) against the states simulated with tessary's printed "
       "estimates",
       [&] {
         // Tessary writes no file: its estimates are what it printed, which
         // the run record keeps.
         const std::vector<double> estimates = results::Values(results::ReadTessary(dir).estimates);
         // The printed estimates are copied into the fixed-size array of the model, so there must
         // be no more of them than it has places.
         Parameters p{};
         std::copy(estimates.begin(), estimates.end(), p.begin());
         const std::vector<double> measured =
             results::ReadNumbers(dir, kMeasurementFile, std::size_t(kTrajectorySteps) * kStateCount);
         // A local copy, so that the integrator works on its own state and the constant start
         // state is untouched.
         std::array<double, kStateCount> x = kInitialState;
         std::vector<double> simulated(std::size_t(kTrajectorySteps) * kStateCount);
         IntegrateRungeKutta(p.data(), x.data(), kStepSize, simulated.data(), kTrajectorySteps);
         auto chart = NewChart(QString("Tessary: states of the model with p = (%1, %2, %3, %4, %5)")
                                   .arg(p[0]).arg(p[1]).arg(p[2]).arg(p[3]).arg(p[4]));
         for (int s = 0; s < kStateCount; ++s) {
           QList<QPointF> sim, meas;
           for (int i = 0; i < kTrajectorySteps; ++i) {
             // Row 0 holds the state after the first step, so it is drawn at t = kStepSize, not at
             // 0; the initial state itself is not plotted. Both arrays are stored step by step,
             // with state s of step i at i * kStateCount + s.
             const double t = (i + 1) * kStepSize;
             sim.append({t, simulated[std::size_t(i) * kStateCount + s]});
             meas.append({t, measured[std::size_t(i) * kStateCount + s]});
           }
           // The simulated and the measured curve of a state share its colour and are told apart
           // by their line role.
           AddLine(*chart, QString("x%1 simulated").arg(s), sim, ParameterColor(s),
                   LineRole::kEstimate);
           AddLine(*chart, QString("x%1 measured").arg(s), meas, ParameterColor(s),
                   LineRole::kTruth, true);
         }
         SetValueAxes(*chart, "time t (s)", "state x_i");
         return chart;
       });
}

// ---------------------------------------------------------------------------
// Bode plots of the bilinear transform.

QString FormName(const TransferFunction& g) {
  return g.discrete ? "discrete H(z), z = exp(jωT)" : "continuous H(s), s = jω";
}

// Draws one of the two Bode charts, chosen by `magnitude`. It has no handler of its own: an
// exception passes to BilinearFigures. The sample time must be positive, since the whole frequency
// range is scaled from it.
void BodeFigures(const std::string& program, const std::string& stem, const TransferFunction& given,
                 const TransferFunction& converted, ProgramFigures& out, bool magnitude) {
  const double t = given.sample_time;
  // The Nyquist frequency in rad/s: T = 0.1 s gives about 31.4.
  const double nyquist = std::numbers::pi / t;
  constexpr int kPoints = 400;
  // The range covers four decades, from a thousandth of the Nyquist frequency to ten times it, so
  // that the continuous form is also seen where the discrete one has ended.
  const double low = 1e-3 * nyquist, high = 10.0 * nyquist;
  auto chart = NewChart(Q(program + (magnitude ? ": Bode magnitude, " : ": Bode phase, ") +
                          "T = ") +
                        QString::number(t) + Q(" s"));
  for (const TransferFunction* g : {&given, &converted}) {
    QList<QPointF> points;
    std::vector<double> omegas, values;
    for (int i = 0; i < kPoints; ++i) {
      // The points are evenly spaced on the logarithmic axis, each about 1.023 times the one
      // before. The discrete curve stops after i = 299, so it has 300 of the 400 points.
      const double omega = low * std::pow(high / low, double(i) / (kPoints - 1));
      // The discrete form repeats beyond the Nyquist frequency.
      if (g->discrete && omega >= 0.9995 * nyquist) break;
      const std::complex<double> h = FrequencyResponse(*g, omega);
      omegas.push_back(omega);
      // The floor of 1e-6, or -120 dB, keeps a zero of the response from giving log10(0). It lies
      // below the -60 dB at which the axis is cut, so it does not show.
      values.push_back(magnitude ? 20.0 * std::log10(std::max(std::abs(h), 1e-6))
                                 : std::arg(h) * 180.0 / std::numbers::pi);
    }
    // std::arg stays within ±180 degrees, so a phase that passes that limit would jump by 360. The
    // unwrapping compares neighbours and therefore needs the complete curve in order of frequency.
    if (!magnitude) values = UnwrapDegrees(values);
    for (std::size_t i = 0; i < omegas.size(); ++i) points.append({omegas[i], values[i]});
    const bool is_given = g == &given;
    // Colour tells the form and line role tells the origin. Either direction of the conversion
    // thus keeps the same colour for the discrete curve, whether it was given or converted.
    AddLine(*chart, FormName(*g) + (is_given ? " (given)" : " (converted)"), points,
            ParameterColor(g->discrete ? 1 : 0), is_given ? LineRole::kTruth : LineRole::kEstimate);
  }
  AxisRange y = YRangeFrom(*chart, 0.0);
  // A deep notch or steep roll-off would otherwise flatten the rest of the curve. The cut comes
  // before the Nyquist line is added, so that line ends at the lowered edge.
  if (magnitude) y.low = std::max(y.low, -60.0);
  AddVertical(*chart, QString("Nyquist π/T = %1 rad/s").arg(nyquist, 0, 'g', 4), nyquist, y);
  SetValueAxes(*chart, "frequency ω (rad/s)", magnitude ? "magnitude (dB)" : "phase (degrees)",
               &y, true);
  out.figures.push_back(
      {stem + "-" + std::string(magnitude ? kBodeMagnitudeKind : kBodePhaseKind),
       std::string(magnitude ? "Bode magnitude" : "Bode phase") +
           " of the continuous and the discrete form of the demonstration's transfer function",
       std::move(chart)});
}

// The files are read once for both charts, so if reading fails neither is drawn and one line names
// the two.
void BilinearFigures(const std::string& program, const std::string& stem, const fs::path& dir,
                     ProgramFigures& out) {
  try {
    // What the demonstration typed and what the program printed or wrote.
    const results::BilinearConversion conversion = results::ReadBilinear(dir, program == "Isvarde");
    // The given form is rebuilt from the typed input, while the converted form is the program's
    // own result, so the chart shows how well that result follows its input.
    const TransferFunction given = conversion.dialogue.Typed();
    BodeFigures(program, stem, given, conversion.converted, out, true);
    BodeFigures(program, stem, given, conversion.converted, out, false);
  } catch (const std::exception& e) {
    out.problems.push_back(stem + "-" + std::string(kBodeMagnitudeKind) + ", " + stem + "-" +
                           std::string(kBodePhaseKind) + " not drawn: " +
                           e.what());
  }
}

// ---------------------------------------------------------------------------

std::vector<double> Joined(std::vector<double> a, const std::vector<double>& b) {
  // `a` is taken by value, so it can be extended and returned without changing the caller's
  // vector.
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Names('a', 3) gives a1, a2, a3; n = 0 gives an empty list.
QStringList Names(char letter, int n) {
  QStringList names;
  for (int i = 1; i <= n; ++i) names << QString("%1%2").arg(letter).arg(i);
  return names;
}

// A criterion over the order with the chosen order marked.
std::unique_ptr<QChart> CriterionChart(const QString& title, const QString& name,
                                       const QList<QPointF>& curve, int chosen) {
  auto chart = NewChart(title);
  AddLine(*chart, name, curve, ParameterColor(0), LineRole::kEstimate, true);
  for (const QPointF& p : curve) {
    // The mark goes on the curve's own point, so a chosen order that is not among the points gets
    // no mark and no legend entry.
    if (int(p.x()) == chosen) AddMarks(*chart, QString("chosen order %1").arg(chosen), {p});
  }
  return chart;
}

QList<QPointF> Points(const results::Criterion& criterion) {
  QList<QPointF> points;
  // Each value carries its order, so the curve need not start at order 1.
  for (const auto& [order, value] : criterion) points.append({double(order), value});
  return points;
}

void KorvaneFigures(const fs::path& dir, JudgedModels& judged, ProgramFigures& out) {
  Draw(out, "korvane-aic", "AIC of each order of the order recursion (sita_aic.txt), the chosen order marked",
       [&] {
         const results::KorvaneSearch s = results::ReadKorvaneAic(dir);
         // The chosen order is the length of the 'a' part of the fit. If the fit has no 'a', at()
         // throws and Draw reports the figure as not drawn.
         auto chart = CriterionChart("Korvane: AIC order recursion", "AIC(n)", Points(s.criterion),
                                     s.fit.orders.at('a'));
         SetValueAxes(*chart, "model order n", "AIC(n)");
         return chart;
       });
  Draw(out, "korvane-ftest",
       "the F statistic of each order against the one below (sita_f.txt), the threshold 3 and "
       "the chosen order",
       [&] {
         const results::KorvaneSearch s = results::ReadKorvaneFTest(dir);
         auto chart = CriterionChart("Korvane: F-test order search", "F statistic t(n)",
                                     Points(s.criterion), s.fit.orders.at('a'));
         // The line starts at order 2, the lowest order that has one below it to be compared with.
         AddLine(*chart, QString("threshold %1").arg(kFTestThreshold),
                 Flat(2.0, korvane::kMaxOrder, kFTestThreshold), MarkColor(), LineRole::kMark);
         SetValueAxes(*chart, "model order n", "t(n), order n against n - 1");
         return chart;
       });
  Draw(out, "korvane-pureaic",
       "AIC of every pair (na, nb) of the pure AIC search (aic.txt), the chosen pair (aic1.txt) "
       "marked",
       [&] {
         const results::KorvanePairs pairs = results::ReadKorvanePairs(dir);
         const auto& table = pairs.table;
         const int na = pairs.na, nb = pairs.nb;
         auto chart = NewChart("Korvane: pure AIC search over (na, nb)");
         for (std::size_t r = 0; r < table.size(); ++r) {
           QList<QPointF> row;
           // Row r and column c, both from 0, stand for na = r + 1 and nb = c + 1. Each na becomes
           // one curve over nb.
           for (std::size_t c = 0; c < table[r].size(); ++c) row.append({c + 1.0, table[r][c]});
           AddLine(*chart, QString("AIC, na = %1").arg(r + 1), row, ParameterColor(int(r)),
                   LineRole::kEstimate, true);
         }
         // The pair and the table come from different files and need not agree, so a pair outside
         // the table is left unmarked. The tests run in this order because na must be known to be
         // in range before its row is looked at, and a value below 1 must be stopped before the
         // unsigned cast. For na = 2, nb = 3 the mark is table[1][2], drawn at x = 3.
         if (na >= 1 && std::size_t(na) <= table.size() && nb >= 1 &&
             std::size_t(nb) <= table[std::size_t(na - 1)].size()) {
           AddMarks(*chart, QString("chosen na = %1, nb = %2").arg(na).arg(nb),
                    {{double(nb), table[std::size_t(na - 1)][std::size_t(nb - 1)]}});
         }
         SetValueAxes(*chart, "input order nb", "AIC(na, nb)");
         return chart;
       });
  Draw(out, "korvane-estimates",
       "the estimates of each method (sita_aic.txt, sita_f.txt, sita.txt) against the plant's "
       "coefficients, each with its ±2σ error bar (two standard errors)",
       [&] {
         // The chart compares the three methods, so all three fits are needed: one that cannot be
         // read leaves out the whole figure.
         const results::OrderedEstimates aic = results::ReadKorvaneAic(dir).fit;
         const results::OrderedEstimates f = results::ReadKorvaneFTest(dir).fit;
         const results::OrderedEstimates pure = results::ReadKorvanePure(dir);
         // At least five coefficients per letter are shown, or more if a fit chose a higher order,
         // up to kMaxOrder. Orders 2, 3 and 2 still give five places each, which shows the plant
         // coefficients that the fits left out.
         int n = 5;
         for (const results::OrderedEstimates* fit : {&aic, &f, &pure}) {
           for (const auto& [letter, order] : fit->orders) n = std::max(n, order);
         }
         n = std::min(n, korvane::kMaxOrder);
         std::vector<double> a_true, b_true;
         for (int i = 1; i <= n; ++i) {
           a_true.push_back(korvane::PlantA(i));
           b_true.push_back(korvane::PlantB(i));
         }
         // Puts the a values before the b values, as `names` and the truth do. The bars are
         // matched by position, so the order must be the same in each.
         const auto both = [n](const results::OrderedEstimates& fit) {
           return Joined(results::CoefficientsUpTo(fit, 'a', n), results::CoefficientsUpTo(fit, 'b', n));
         };
         const QStringList names = Names('a', n) + Names('b', n);
         // The texts given to TwoSigma are lookup keys for the judged models, not labels, and are
         // worded differently from the legend entries beside them.
         return NewBarChart("Korvane: estimates of the three methods against the plant, ±2σ", names,
                            {{"true", Joined(a_true, b_true), true},
                             {"AIC order recursion", both(aic), false,
                              judged.TwoSigma("Korvane (AIC order recursion)", names)},
                             {"F-test", both(f), false, judged.TwoSigma("Korvane (F-test)", names)},
                             {"pure AIC search", both(pure), false, judged.TwoSigma("Korvane (pure AIC)", names)}},
                            "coefficient value");
       });
}

void LumiskFigures(const fs::path& dir, JudgedModels& judged, ProgramFigures& out) {
  using namespace sysid::lumisk;
  Draw(out, "lumisk-" + std::string(kResidualAutocorrelationKind),
       "the autocorrelation of the CAR and the CARMA fit's residuals (ZZZ.txt: output minus "
       "fit) with the 95 % band",
       [&] {
         const results::LumiskResiduals residuals = results::ReadLumiskResiduals(dir);
         const std::vector<double>& car = residuals.car;
         const std::vector<double>& carma = residuals.carma;
         // A short record has fewer lags to show: 11 residuals allow lags 0 to 10. Both fits use
         // the count taken from the CAR residuals.
         const int lags = std::min<int>(kAutocorrelationLags, int(car.size()) - 1);
         auto chart = NewChart(QString("Lumisk: residual autocorrelation, model %1")
                                   .arg(residuals.model_one ? "one" : "two"));
         int colour = 0;
         for (const auto* residual : {&car, &carma}) {
           const std::vector<double> r = Autocorrelation(*residual, lags);
           QList<QPointF> points;
           for (int l = 0; l <= lags; ++l) points.append({double(l), r[std::size_t(l)]});
           AddLine(*chart, residual == &car ? "CAR fit residuals" : "CARMA fit residuals", points,
                   ParameterColor(colour++), LineRole::kEstimate, true);
         }
         // For white residuals about 95 percent of the autocorrelations at nonzero lags fall
         // within this band. With N = 400 it is 1.96 / 20 = 0.098.
         const double band = 1.96 / std::sqrt(double(car.size()));
         AddLine(*chart, QString("95 % band ±1.96/√N (N = %1)").arg(car.size()),
                 Flat(0.0, lags, band), MarkColor(), LineRole::kMark);
         AddLine(*chart, "", Flat(0.0, lags, -band), MarkColor(), LineRole::kMark);
         // This must directly follow the AddLine of the lower edge, because back() takes whichever
         // series was added last. The upper edge keeps its entry, which speaks for the whole band.
         HideFromLegend(*chart, chart->series().back());
         SetValueAxes(*chart, "lag τ (samples)", "normalised autocorrelation r(τ)");
         return chart;
       });
  // The models have a figure each, so a missing file of one does not take the other's away.
  for (const bool model_one : {true, false}) {
    const std::string stem = model_one ? "lumisk-estimates-model1" : "lumisk-estimates-model2";
    Draw(out, stem,
         "the CAR and CARMA estimates (" + ResultsFileName(model_one, 2) + ", " +
             ResultsFileName(model_one, 3) + ") against the plant of " +
             (model_one ? "model one" : "model two") + ", the CARMA estimates with their ±2σ error bars",
         [&] {
           const LumiskPlant& plant = PlantOf(model_one);
           const results::LumiskModel model = results::ReadLumiskModel(dir, model_one);
           // Wide enough for the plant and both fits, so that neither an extra nor a missing
           // coefficient is hidden; the limit of kMaxOrder is applied below. The noise part c has
           // its own width, at least 2, taken from the CARMA fit.
           int n = std::max({plant.order, model.car.orders.at('a'), model.car.orders.at('b'),
                             model.carma.orders.at('a'), model.carma.orders.at('b')});
           int nc = std::max(2, model.carma.orders.at('c'));
           n = std::min(n, kMaxOrder);
           nc = std::min(nc, kMaxOrder);
           std::vector<double> truth;
           for (int t = 0; t < kSeries; ++t) {
             for (int j = 1; j <= (t == 2 ? nc : n); ++j) {
               // The reference is stored lag by lag with a, b and c interleaved, while the chart
               // wants all a, then all b, then all c. With three series, b2 has t = 1 and j = 2
               // and is read from index 3 * 1 + 1 = 4.
               truth.push_back(plant.reference[std::size_t(kSeries * (j - 1) + t)]);
             }
           }
           // Joins the parts in the order a, b, c, with the same widths n and nc as the truth and
           // the names.
           const auto all = [&](const results::OrderedEstimates& fit) {
             return Joined(Joined(results::CoefficientsUpTo(fit, 'a', n), results::CoefficientsUpTo(fit, 'b', n)),
                           results::CoefficientsUpTo(fit, 'c', nc));
           };
           const QStringList names = Names('a', n) + Names('b', n) + Names('c', nc);
           // The judged model is the CARMA fit.
           return NewBarChart(QString("Lumisk: model %1, estimates against the plant, CARMA ±2σ")
                                  .arg(model_one ? "one" : "two"),
                              names,
                              {{"true", truth, true},
                               {"CAR estimate", all(model.car), false},
                               {"CARMA estimate", all(model.carma), false,
                                judged.TwoSigma(model_one ? "Lumisk (model one)" : "Lumisk (model two)", names)}},
                              "coefficient value");
         });
  }
}

}  // namespace

// Runs `build` before it returns, which is why callers may let it capture their local variables by
// reference.
void Draw(ProgramFigures& out, const std::string& name, const std::string& caption,
          const std::function<std::unique_ptr<QChart>()>& build) {
  try {
    // The chart is built before anything is appended, so an exception from `build` leaves the list
    // of figures as it was.
    out.figures.push_back({name, caption, build()});
  } catch (const std::exception& e) {
    out.problems.push_back(name + " not drawn: " + e.what());
  }
}

namespace {

// The figures of each program of the manifest, by its name.
using ProgramFigureBuilder = std::function<void(const fs::path& dir, JudgedModels& judged, ProgramFigures& out)>;

// Built once, on first use. The keys are views of string literals, which last as long as the
// program. A name added to the manifest also needs an entry here, or BuildProgramFigures reports
// that it draws no figures of it.
const std::map<std::string_view, ProgramFigureBuilder>& ProgramFigureBuilders() {
  static const std::map<std::string_view, ProgramFigureBuilder> kBuilders = {
      {"Dumarel", DumarelFigures},
      {"Brevane", BrevaneFigures},
      {"Garvent", GarventFigures},
      {"Elvaris", ElvarisFigures},
      {"Corvath", CorvathFigures},
      {"Fenoval", [](const fs::path& dir, JudgedModels& judged, ProgramFigures& out) {
         MultiStepFigures(fenoval::kFenoval, "Fenoval", dir, judged, out);
       }},
      {"Hollane", [](const fs::path& dir, JudgedModels& judged, ProgramFigures& out) {
         MultiStepFigures(fenoval::kHollane, "Hollane", dir, judged, out);
       }},
      {"Tessary", TessaryFigures},
      {"Isvarde", [](const fs::path& dir, JudgedModels&, ProgramFigures& out) {
         BilinearFigures("Isvarde", "isvarde", dir, out);
       }},
      {"Jorvick", [](const fs::path& dir, JudgedModels&, ProgramFigures& out) {
         BilinearFigures("Jorvick", "jorvick", dir, out);
       }},
      {"Korvane", KorvaneFigures},
      {"Lumisk", LumiskFigures},
  };
  return kBuilders;
}

}  // namespace

// The names come from the manifest in its order and the list is built once. The command line
// offers this list as the choices of --program and turns the chosen indexes back into names with
// it, so its order must not change between calls.
const std::vector<std::string>& FigurePrograms() {
  static const std::vector<std::string> programs = [] {
    std::vector<std::string> names;
    for (const parts::Program& program : parts::Programs()) names.emplace_back(program.name);
    return names;
  }();
  return programs;
}

// Problems are returned in the result, not thrown, for a folder that is refused and for a program
// without a builder; in both cases no figure is attempted.
ProgramFigures BuildProgramFigures(const std::string& program, const fs::path& folder) {
  ProgramFigures out;
  out.program = program;
  // A program's folder that leads out of the demonstration folder is not
  // read at all; a missing one leaves each figure to name its missing file.
  fs::path dir = folder / program;
  try {
    // When SubFolder gives no path, the plain path is kept, so the readers can fail on it and name
    // their files.
    dir = results::SubFolder(folder, program).value_or(dir);
  } catch (const results::ResultFileError& e) {
    out.problems.push_back(program + "'s figures not drawn: " + e.what());
    return out;
  }
  const auto builder = ProgramFigureBuilders().find(program);
  if (builder == ProgramFigureBuilders().end()) {
    out.problems.push_back(program + ": the figure tool draws no figures of it");
    return out;
  }
  // The models are judged first: the program's own bar charts of their
  // estimates carry the error bars.
  JudgedModels judged(program, folder, out);
  builder->second(dir, judged, out);
  // Comes last, so the judgement figures follow the program's own in the output.
  JudgementFigures(judged, out);
  return out;
}

// Evaluates numerator over denominator at one point: exp(jωT) on the unit circle for a discrete
// form, jω for a continuous one. For 1/(s + 1) at ω = 1 this is 1/(1 + j) = 0.5 - 0.5j, about -3
// dB and -45 degrees.
std::complex<double> FrequencyResponse(const TransferFunction& g, double omega) {
  const std::complex<double> x = g.discrete
                                     ? std::exp(std::complex<double>(0.0, omega * g.sample_time))
                                     : std::complex<double>(0.0, omega);
  // Coefficients run from the highest power down: {1, 3, 2} gives ((1)x + 3)x + 2 = x² + 3x + 2.
  // Reversed lists would describe another transfer function.
  const auto horner = [&x](const std::vector<double>& c) {
    std::complex<double> sum = 0.0;
    for (double coefficient : c) sum = sum * x + coefficient;
    return sum;
  };
  return horner(g.numerator) / horner(g.denominator);
}

// Shifts values by whole turns until neighbours differ by at most 180 degrees; the first value
// stays. Each is compared with its already shifted neighbour, so a shift carries on: 170, -175,
// -170 becomes 170, 185, 190.
std::vector<double> UnwrapDegrees(const std::vector<double>& phases) {
  std::vector<double> out = phases;
  for (std::size_t i = 1; i < out.size(); ++i) {
    while (out[i] - out[i - 1] > 180.0) out[i] -= 360.0;
    while (out[i] - out[i - 1] < -180.0) out[i] += 360.0;
  }
  return out;
}

// Divides each lagged sum by the energy of the whole record, so r(0) = 1. The mean is not removed,
// and the sums are not rescaled for the fewer products at higher lags. For {1, -1, 1} the energy
// is 3 and r is 1, -2/3, 1/3.
std::vector<double> Autocorrelation(const std::vector<double>& e, int max_lag) {
  // A negative max_lag counts as 0, so the result has at least one entry.
  std::vector<double> r(std::size_t(std::max(max_lag, 0)) + 1, 0.0);
  double energy = 0.0;
  for (double v : e) energy += v * v;
  // An empty or all-zero record has no energy to divide by and returns zeros, even at lag 0.
  if (energy == 0.0) return r;
  // Lags at or beyond the length of the record have no products and keep their 0.
  for (std::size_t lag = 0; lag < r.size() && lag < e.size(); ++lag) {
    double sum = 0.0;
    for (std::size_t k = 0; k + lag < e.size(); ++k) sum += e[k] * e[k + lag];
    r[lag] = sum / energy;
  }
  return r;
}

// Expects a1, a2, a3 first and then the b values. With a1 = -0.5, b1 = 1 and the rest 0, y is 0,
// 1, 0.5, 0.25 and so on, and g is the same sequence one place later: 0, 0, 1, 0.5.
std::vector<double> MultiStepImpulseResponse(const std::vector<double>& parameters, int terms) {
  // The plant's response y(d) to a unit impulse u(0) = 1, from y(0) = 0; the
  // term g(j) is y(j - 1).
  constexpr int kOutputLags = 3;
  std::vector<double> y(std::size_t(std::max(terms, 1)), 0.0);
  for (int d = 1; d < terms; ++d) {
    double v = 0.0;
    // The limit i <= d keeps the sum from reaching before y(0); the output counts as zero there.
    for (int i = 1; i <= kOutputLags && i <= d; ++i) v -= parameters[std::size_t(i - 1)] * y[std::size_t(d - i)];
    // The impulse is nonzero only at u(0), so step d meets just one input coefficient, b_d. It
    // sits at index d + 2: d = 1 reads index 3, which is b1. Past the last b the response runs on
    // the output terms alone.
    const std::size_t b = std::size_t(kOutputLags + d - 1);
    if (b < parameters.size()) v += parameters[b];
    y[std::size_t(d)] = v;
  }
  std::vector<double> g(std::size_t(std::max(terms, 0)), 0.0);
  // Shifts the response by one place to match the indexing of g, where g(0) stays 0. The last
  // computed y is not used.
  for (int j = 1; j < terms; ++j) g[std::size_t(j)] = y[std::size_t(j - 1)];
  return g;
}

}  // namespace sysid::figures
