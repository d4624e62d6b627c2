/*
 * Turns a finished outcome into charts. The tracking experiment first gets two charts of its
 * estimate paths, built here from the stored samples. Then DrawLabFigures is given the outcome
 * through a small adapter that answers its requests for tables and run counts from memory. A
 * problem reported on the way throws, so the caller gets the complete list or none of it.
 */
#include "lab_charts.h"

#include <QLegend>
#include <QLegendMarker>

#include "dumarel.h"
#include "lab_figures.h"

namespace sysid::lab_window {
namespace {

using figures::Figure;

// The summaries of one computation, held in memory.
class OutcomeSummaries : public figures::LabSummaries {
 public:
  // Keeps a reference, so the outcome must outlive this object.
  explicit OutcomeSummaries(const LabOutcome& outcome) : outcome_(outcome) {}
  results::CsvTable Table(const std::string& name) const override {
    // The key is the file name, such as "bias_summary.csv". A missing table throws instead of
    // passing for an empty one.
    const auto table = outcome_.tables.find(name);
    if (table == outcome_.tables.end()) throw figures::FigureInputError(name + ": not computed");
    return results::CsvTable(table->second, name);
  }
  int Runs(const std::string&) const override { return outcome_.runs; }

 private:
  const LabOutcome& outcome_;
};

// The mean of one parameter (0: a, 1: b) of every estimator over time, its
// band of one standard deviation, and the switching truth dashed.
Figure PathFigure(const LabOutcome& outcome, int parameter) {
  const char* name = parameter == 0 ? "a" : "b";
  auto chart = figures::NewChart(
      QString("tracking: mean estimate of %1 ± 1 std over %2 runs").arg(name).arg(outcome.runs));
  // The largest sample of the paths, where the truth line ends.
  double last = 0;
  for (std::size_t e = 0; e < outcome.paths.size(); ++e) {
    const TrackingPath& path = outcome.paths[e];
    const std::vector<double>& mean = parameter == 0 ? path.mean_a : path.mean_b;
    const std::vector<double>& spread = parameter == 0 ? path.std_a : path.std_b;
    QList<QPointF> centre, lower, upper;
    for (std::size_t i = 0; i < path.t.size(); ++i) {
      centre.append({path.t[i], mean[i]});
      lower.append({path.t[i], mean[i] - spread[i]});
      upper.append({path.t[i], mean[i] + spread[i]});
    }
    // back() may not be called on an empty vector.
    if (!path.t.empty()) last = std::max(last, path.t.back());
    // The colour follows the estimator's position, so it has the same colour in the charts of a
    // and of b.
    const QColor colour = figures::ParameterColor(static_cast<int>(e));
    // The band goes in before the mean line because its legend markers are then looked up through
    // the last series of the chart.
    figures::AddBand(*chart, QString(), lower, upper, colour);
    // The legend names each estimator once, by its mean.
    for (QLegendMarker* marker : chart->legend()->markers(chart->series().back())) {
      marker->setVisible(false);
    }
    figures::AddLine(*chart, QString::fromStdString(path.name), centre, colour,
                     figures::LineRole::kEstimate);
  }
  const double before = parameter == 0 ? dumarel::kTrueParametersBeforeSwitch.a
                                       : dumarel::kTrueParametersBeforeSwitch.b;
  const double after = parameter == 0 ? dumarel::kTrueParametersAfterSwitch.a
                                      : dumarel::kTrueParametersAfterSwitch.b;
  const double at = dumarel::kSwitchSample;
  // Two points share the x of the switch, which makes the line jump upright there instead of
  // sloping.
  figures::AddLine(*chart, QString("%1 true").arg(name),
                   {{2, before}, {at, before}, {at, after}, {last, after}}, figures::MarkColor(),
                   figures::LineRole::kTruth);
  // The first estimates of the recursions are far off: the range starts
  // after them.
  const figures::AxisRange y = figures::YRangeFrom(*chart, 30);
  figures::SetValueAxes(*chart, "sample t", QString("%1 estimate").arg(name), &y);
  return {std::string("tracking-") + name,
          std::string("the mean estimate of ") + name +
              " over the runs at each sample, with a band of one standard deviation, for each "
              "forgetting factor and sliding window, and the true value, which switches at sample 300",
          std::move(chart)};
}

}  // namespace

std::vector<Figure> OutcomeFigures(const LabOutcome& outcome) {
  std::vector<Figure> out;
  if (outcome.experiment == "tracking") {
    out.push_back(PathFigure(outcome, 0));
    out.push_back(PathFigure(outcome, 1));
  }
  // The temporary adapter lives until this full expression ends, so it is valid throughout the
  // call.
  figures::ProgramFigures drawn = figures::DrawLabFigures(outcome.experiment, OutcomeSummaries(outcome));
  // One problem gives up the whole list, the tracking charts included, and the first problem is
  // the one named.
  if (!drawn.problems.empty()) throw figures::FigureInputError(drawn.problems.front());
  for (Figure& figure : drawn.figures) out.push_back(std::move(figure));
  return out;
}

}  // namespace sysid::lab_window
