/*
 * Draws the figures of the laboratory experiments from their summary CSV files. BuildLabFigures
 * looks the experiment up by name and calls its builder, which hands Draw one lambda per figure;
 * the lambda reads the summary, sorts its rows into series and returns the chart. Series take
 * their colours in the order in which their names first appear in the file, so the row order
 * matters. The number of runs quoted in the titles comes from the experiment's settings file
 * through LabRunCount, which throws if it finds none.
 */
#include "lab_figures.h"
#include "suite_parts.h"

#include <map>
#include <string_view>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <sstream>

namespace sysid::figures {
namespace {

namespace fs = std::filesystem;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The values of `column` in the order of their first row.
std::vector<std::string> Distinct(const results::CsvTable& table, const std::string& column) {
  std::vector<std::string> values;
  for (std::size_t r = 0; r < table.rows(); ++r) {
    const std::string& value = table.Text(r, column);
    // Values are compared as text, so "0.1" and "0.10" count as two. The order found here decides
    // the colours and the order of the figures built from it.
    if (std::find(values.begin(), values.end(), value) == values.end()) values.push_back(value);
  }
  return values;
}

// A number as a legend shows it, to six significant digits.
QString Short(double value) { return QString::number(value, 'g', 6); }

QString RunsBand(int runs) { return QString("mean ± 1 std over %1 runs").arg(runs); }

// ---------------------------------------------------------------------------

void BiasFigures(const fs::path& dir, ProgramFigures& out) {
  // The summary holds all four parameters, and each figure's lambda reads it afresh and keeps only
  // the rows of its own.
  for (const char* parameter : {"a1", "a2", "b1", "b2"}) {
    Draw(out, std::string("bias-") + parameter,
         std::string("the mean of each estimator's ") + parameter +
             " over the runs against the noise variance, with a band of one standard deviation "
             "(bias_summary.csv), and the true value",
         [&] {
           const results::CsvTable table = results::ReadCsvTable(dir, "bias_summary.csv");
           const int runs = LabRunCount(dir, "bias");
           auto chart = NewChart(QString("bias: %1 estimates on moving-average noise").arg(parameter));
           // One line and band per estimator, one point per noise variance.
           std::map<std::string, QList<QPointF>> mean, lower, upper;
           // Keeps the estimators in file order, which the maps, sorted by name, would lose.
           std::vector<std::string> estimators;
           QList<QPointF> truth;
           // Decides on a logarithmic variance axis, which cannot show 0: a single row of this
           // parameter with variance 0 makes the axis linear.
           bool all_positive = true;
           for (std::size_t r = 0; r < table.rows(); ++r) {
             if (table.Text(r, "parameter") != parameter) continue;
             const std::string estimator = table.Text(r, "estimator");
             // Must come before mean[estimator] below, which creates the entry and would make each
             // estimator look already known.
             if (!mean.contains(estimator)) estimators.push_back(estimator);
             const double x = table.Number(r, "variance");
             const double m = table.Number(r, "mean");
             const double s = table.Number(r, "std");
             all_positive = all_positive && x > 0;
             // A mean of 0.8 with a standard deviation of 0.05 adds 0.8 to the line and 0.75 and
             // 0.85 to the edges of the band. The three lists grow together, so their points share
             // the same x.
             mean[estimator].append({x, m});
             lower[estimator].append({x, m - s});
             upper[estimator].append({x, m + s});
             // The true value is repeated in the rows of every estimator; taking it from the first
             // one alone gives one point per variance instead of a line that doubles back.
             if (estimator == estimators.front()) truth.append({x, table.Number(r, "truth")});
           }
           if (estimators.empty()) {
             throw FigureInputError("bias_summary.csv: no rows of " + std::string(parameter));
           }
           for (std::size_t e = 0; e < estimators.size(); ++e) {
             const QColor colour = ParameterColor(static_cast<int>(e));
             const std::string& name = estimators[e];
             // Band and mean line share the estimator's colour, which ties them together in the
             // legend.
             AddBand(*chart, Q(name) + " " + RunsBand(runs), lower[name], upper[name], colour);
             AddLine(*chart, Q(name) + " mean", mean[name], colour, LineRole::kEstimate, true);
           }
           AddLine(*chart, QString("%1 true").arg(parameter), truth, MarkColor(), LineRole::kTruth);
           SetValueAxes(*chart, "noise variance", QString("%1 estimate").arg(parameter), nullptr,
                        all_positive);
           return chart;
         });
  }
}

void ConvergenceFigures(const fs::path& dir, ProgramFigures& out) {
  Draw(out, "convergence-error",
       "the rms error of each estimator over the runs against the record length N "
       "(convergence_summary.csv), log-log, and a line falling as 1/sqrt(N)",
       [&] {
         const results::CsvTable table = results::ReadCsvTable(dir, "convergence_summary.csv");
         const int runs = LabRunCount(dir, "convergence");
         auto chart = NewChart(
             QString("convergence: rms error against N over %1 runs").arg(runs));
         const std::vector<std::string> estimators = Distinct(table, "estimator");
         QList<QPointF> reference;
         for (std::size_t e = 0; e < estimators.size(); ++e) {
           QList<QPointF> points;
           for (std::size_t r = 0; r < table.rows(); ++r) {
             if (table.Text(r, "estimator") != estimators[e]) continue;
             const double n = table.Number(r, "samples");
             points.append({n, table.Number(r, "rms_error")});
             // Collected from the first estimator's rows only, so the reference is drawn once over
             // the record lengths.
             if (e == 0) reference.append({n, table.Number(r, "reference_1_over_sqrt_n")});
           }
           AddLine(*chart, Q(estimators[e]) + " rms error", points,
                   ParameterColor(static_cast<int>(e)), LineRole::kEstimate, true);
         }
         AddLine(*chart, "c/√N reference", reference, MarkColor(), LineRole::kMark);
         // With both axes logarithmic, 1/sqrt(N) is a straight line of slope -1/2: from N = 100 to
         // 10000 it falls by a factor of 10. An estimator converging at that rate runs parallel to
         // it.
         SetValueAxes(*chart, "record length N (samples)", "rms error of the estimates, |θ̂ − θ|", nullptr, true,
                      true);
         return chart;
       });
}

void OrderFigures(const fs::path& dir, ProgramFigures& out) {
  // The figures follow the summary's methods and lengths, so the file is read
  // once here; a bad file leaves out the one figure that stands for them all.
  std::vector<std::string> methods, lengths;
  try {
    const results::CsvTable table = results::ReadCsvTable(dir, "order_summary.csv");
    methods = Distinct(table, "method");
    lengths = Distinct(table, "samples");
  } catch (const std::exception& e) {
    out.problems.push_back(std::string("order-* not drawn: ") + e.what());
    return;
  }
  // One figure per pair, so two methods and three lengths give six, and the method and length
  // become part of the figure's name.
  for (const std::string& method : methods) {
    for (const std::string& length : lengths) {
      Draw(out, "order-" + method + "-n" + length,
           "the share of the runs in which " + method + " chose each order at N = " + length +
               ", one group of bars per noise variance (order_summary.csv); the true order is 5",
           [&] {
             const results::CsvTable table = results::ReadCsvTable(dir, "order_summary.csv");
             const int runs = LabRunCount(dir, "order");
             std::vector<std::string> variances;
             std::vector<BarGroup> groups;
             QStringList categories;
             for (std::size_t r = 0; r < table.rows(); ++r) {
               if (table.Text(r, "method") != method || table.Text(r, "samples") != length) {
                 continue;
               }
               const std::string& variance = table.Text(r, "variance");
               // A variance seen for the first time opens a new group of bars; later rows with the
               // same text find their group by its position, as `variances` and `groups` grow in
               // step.
               if (std::find(variances.begin(), variances.end(), variance) == variances.end()) {
                 variances.push_back(variance);
                 groups.push_back({"noise variance " + Short(table.Number(r, "variance")), {}, false});
               }
               // Taken after the push_back above, which may move the groups in memory and would
               // leave an earlier reference dangling.
               BarGroup& group = groups[std::find(variances.begin(), variances.end(), variance) -
                                        variances.begin()];
               group.values.push_back(table.Number(r, "share"));
               // The order labels are gathered only while the first variance is the sole group.
               // The file must therefore list that variance's rows before those of the next, and
               // give the orders in the same sequence for each, or bars would stand over the wrong
               // label. Orders 1 to 3 at two variances give three labels and two groups of three
               // values.
               if (groups.size() == 1) {
                 const QString order = Q(table.Text(r, "order"));
                 categories.append(order == "5" ? "5 (true)" : order);
               }
             }
             if (groups.empty()) throw FigureInputError("order_summary.csv: no rows");
             // Shares, on one axis from 0 to 1 in every method's and N's histogram.
             static constexpr AxisRange kShare = {0.0, 1.0};
             // The first arg call fills %1 and %2 together, which leaves %3 for the number of
             // runs.
             return NewBarChart(
                 QString("order: %1 at N = %2, %3 runs").arg(Q(method), Q(length)).arg(runs),
                 categories, groups, "share of the runs", "chosen order", &kShare);
           });
    }
  }
}

void TrackingFigures(const fs::path& dir, ProgramFigures& out) {
  Draw(out, "tracking-tradeoff",
       "for each forgetting factor and window length, the median number of samples after the "
       "switch until both estimates lie within the band, against the mean steady-state "
       "variance of a and b summed (tracking_summary.csv); settings that never tracked in half "
       "the runs are left out",
       [&] {
         const results::CsvTable table = results::ReadCsvTable(dir, "tracking_summary.csv");
         const int runs = LabRunCount(dir, "tracking");
         auto chart = NewChart(
             QString("tracking: speed against steady-state variance over %1 runs").arg(runs));
         const std::vector<std::string> families = Distinct(table, "estimator");
         for (std::size_t f = 0; f < families.size(); ++f) {
           QList<QPointF> points;
           QStringList settings;
           for (std::size_t r = 0; r < table.rows(); ++r) {
             if (table.Text(r, "estimator") != families[f]) continue;
             const double samples = table.Number(r, "median_samples");
             // A setting whose median is infinite or NaN has no place on the axis. Skipping it
             // before both appends keeps `points` and `settings` the same length, which the point
             // labels rely on.
             if (!std::isfinite(samples)) continue;
             points.append({samples, table.Number(r, "mean_var_a") + table.Number(r, "mean_var_b")});
             settings.append(Short(table.Number(r, "setting")));
           }
           // The legend lists the settings that were drawn, such as "forgetting factor λ = 0.95,
           // 0.99". A family with a name other than "forgetting" is described as a sliding window.
           const QString name = families[f] == "forgetting"
                                    ? QString("forgetting factor λ = %1").arg(settings.join(", "))
                                    : QString("sliding window of %1 samples").arg(settings.join(", "));
           AddLine(*chart, name, points, ParameterColor(static_cast<int>(f)), LineRole::kEstimate,
                   true);
           // Each point says its setting.
           QStringList labels;
           for (const QString& setting : settings) {
             labels.append(families[f] == "forgetting" ? "λ = " + setting : setting + " samples");
           }
           // The labels go to the last series of the chart, so this must follow the AddLine of the
           // same family, with one label per point in the same order.
           SetPointLabels(*chart->series().back(), labels);
         }
         // Only the variance axis is logarithmic; the number of samples stays linear.
         SetValueAxes(*chart, "median samples after the switch until within the band",
                      "steady-state variance var a + var b", nullptr, false, true);
         return chart;
       });
}

}  // namespace

const std::vector<std::string>& LabExperiments() {
  // Built on the first call and kept for the rest of the program, so the returned reference stays
  // valid.
  static const std::vector<std::string> experiments = [] {
    std::vector<std::string> names;
    for (const parts::Experiment& experiment : parts::Experiments()) names.emplace_back(experiment.name);
    return names;
  }();
  return experiments;
}

ProgramFigures BuildLabFigures(const std::string& experiment, const fs::path& lab_dir) {
  // The figures of each experiment of the manifest, by its name.
  static const std::map<std::string_view, void (*)(const fs::path&, ProgramFigures&)> kBuilders = {
      {"tracking", TrackingFigures},
      {"bias", BiasFigures},
      {"convergence", ConvergenceFigures},
      {"order", OrderFigures},
  };
  ProgramFigures out;
  out.program = experiment;
  // An experiment without a builder here ends in a problem, not an exception. One added to the
  // manifest therefore also needs an entry in kBuilders before it gets figures.
  const auto builder = kBuilders.find(experiment);
  if (builder == kBuilders.end()) {
    out.problems.push_back(experiment + ": the figure tool draws no figures of it");
    return out;
  }
  builder->second(lab_dir, out);
  return out;
}

// Reads the settings as words parted by white space and takes the one after the first "--runs":
// "--runs 200" gives 200. The form "--runs=200" is a single word and does not match.
int LabRunCount(const fs::path& lab_dir, const std::string& experiment) {
  const std::string name = experiment + "_settings.txt";
  std::istringstream words(results::ReadResultText(lab_dir, name));
  std::string word;
  while (words >> word) {
    if (word != "--runs") continue;
    int runs = 0;
    std::string text;
    words >> text;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), runs);
    // The whole word must be a positive int: "200x" stops short of the end, "0" and "-5" fail the
    // last test, and a number too large for int sets an error code. If "--runs" is the last word,
    // `text` stays empty and the conversion fails as well.
    if (result.ec == std::errc() && result.ptr == text.data() + text.size() && runs > 0) {
      return runs;
    }
    // The first "--runs" decides: after a bad number the search ends and the exception below is
    // thrown, even if a valid one follows.
    break;
  }
  throw FigureInputError((lab_dir / name).string() + ": no \"--runs N\"");
}

}  // namespace sysid::figures
