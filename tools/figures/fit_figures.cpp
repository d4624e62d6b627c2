/*
 * Draws the figures of one fit folder. BuildFitFigures parses fit.json first and copies its
 * numbers into a ModelJudgement, the structure that ComparePlot, ResidualPlot, StepPlot and
 * BodePlot take, then hands Draw one chart-building lambda per figure. The CSV files are read only
 * inside those lambdas, through CsvRows. Unusable input raises FigureInputError by way of Bad; for
 * fit.json the exception is caught here and leaves a single problem and no figures. The lambdas
 * capture the function's locals by reference, so they must run before it returns.
 */
#include "fit_figures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineSeries>

#include <fstream>
#include <sstream>

#include "folder_files.h"
#include "judgement.h"
#include "judgement_figures.h"
#include "text.h"

namespace sysid::figures {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Being [[noreturn]], this lets a caller use a value straight after checking it, as CsvRows
// dereferences its path after the "missing" test.
[[noreturn]] void Bad(const std::string& file, const std::string& what) {
  throw FigureInputError(file + ": " + what);
}

// An element that is not a number becomes NaN instead of being dropped, so later values keep their
// index: [1, null, 3] gives 1, NaN, 3. A missing key or a value that is no array gives an empty
// vector, not an error.
std::vector<double> Doubles(const QJsonValue& value) {
  std::vector<double> out;
  for (const QJsonValue& v : value.toArray()) out.push_back(v.isDouble() ? v.toDouble() : std::nan(""));
  return out;
}

// Absent fields read as 0 or as an empty list, so a fit.json without the test raises nothing here.
CorrelationTest Correlation(const QJsonObject& o) {
  CorrelationTest c;
  c.first_lag = o["first_lag"].toInt();
  c.band = o["band"].toDouble();
  c.outside = o["outside"].toInt();
  c.tested = o["tested"].toInt();
  c.values = Doubles(o["values"]);
  return c;
}

// The rows of a CSV file after its header, each split at its commas; at
// most `limit` rows.
std::vector<std::vector<double>> CsvRows(const std::filesystem::path& folder, const std::string& name,
                                         std::vector<std::string>* header, std::size_t limit) {
  // Only its first rows are read: the file itself may be long.
  const auto path = results::CheckedFile(folder, name, "", std::uintmax_t(-1));
  if (!path) Bad(name, "missing");
  std::ifstream in(*path);
  std::string line;
  // The header is consumed even when the caller passes no `header`, so the first line never turns
  // up as data. A file with a header alone gives no rows and no error.
  if (!std::getline(in, line)) Bad(name, "empty");
  if (header) {
    std::stringstream names(line);
    std::string field;
    while (std::getline(names, field, ',')) header->push_back(field);
  }
  std::vector<std::vector<double>> rows;
  // The limit is tested before the next line is read, so no line beyond it is parsed and a
  // malformed one there goes unnoticed. Rows may differ in length; Column and TrajectoryPlot check
  // for the columns they need.
  while (rows.size() < limit && std::getline(in, line)) {
    std::vector<double> row;
    std::stringstream fields(line);
    std::string field;
    while (std::getline(fields, field, ',')) {
      try {
        // An empty field between two commas makes std::stod throw, as does a value too large for a
        // double, and both end in Bad with the field quoted.
        row.push_back(field == "nan" ? std::nan("") : std::stod(field));
      } catch (const std::exception&) {
        Bad(name, "\"" + field + "\" is not a number");
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<double> Column(const std::vector<std::vector<double>>& rows, std::size_t column, const std::string& name) {
  std::vector<double> out;
  for (const auto& row : rows) {
    // `column` counts from 0 but the message from 1: a row too short for column 3 is reported as
    // lacking column 4.
    if (row.size() <= column) Bad(name, "a row without column " + std::to_string(column + 1));
    out.push_back(row[column]);
  }
  return out;
}

// Column 1 is the time axis, and the columns from 2 on are one curve each, named by the header.
// The value axis is fitted from the time of the row a tenth of the way in: with 500 rows that is
// row 50, with fewer than 10 rows the first.
std::unique_ptr<QChart> TrajectoryPlot(const std::string& model, const std::vector<std::string>& header,
                                       const std::vector<std::vector<double>>& rows) {
  auto chart = NewChart(Q(model + ": the recursive estimates"));
  for (std::size_t c = 2; c < header.size(); ++c) {
    QList<QPointF> points;
    for (const auto& row : rows) {
      // A row too short for this column leaves a gap in this curve only; the test also covers
      // row[1], as c is at least 2.
      if (row.size() > c) points.append({row[1], row[c]});
    }
    AddLine(*chart, Q(header[c]), points, ParameterColor(int(c - 2)), LineRole::kEstimate);
  }
  // The start-up of the recursion left outside the value axis.
  const AxisRange y = YRangeFrom(*chart, rows.empty() ? 0.0 : rows[rows.size() / 10][1]);
  SetValueAxes(*chart, "time t", "estimate", &y);
  return chart;
}

std::unique_ptr<QChart> OrdersPlot(const QJsonObject& search) {
  const bool ftest = search["criterion"].toString() == "ftest";
  const bool pairs = search["criterion"].toString() == "pureaic";
  auto chart = NewChart(ftest ? "The F statistic against the order" : "AIC against the order");
  // Keyed by nb for "pureaic", which gets one line per nb; for other criteria the points share key
  // 0 and form one line. Candidates (1,1), (2,1), (1,2) as (na, nb) give a line of two points for
  // nb = 1 and one of a single point for nb = 2. The map's order makes the colours follow rising
  // nb.
  std::map<int, QList<QPointF>> by_nb;
  QList<QPointF> marks;
  const int na = search["na"].toInt(), nb = search["nb"].toInt();
  for (const QJsonValue& v : search["tried"].toArray()) {
    const QJsonObject t = v.toObject();
    const QJsonValue value = t[ftest ? "f_statistic" : "aic"];
    // A candidate without a numeric criterion is left out, and is then not marked even if it was
    // the chosen one.
    if (!value.isDouble()) continue;
    const QPointF point(t["na"].toInt(), value.toDouble());
    by_nb[pairs ? t["nb"].toInt() : 0].append(point);
    if (t["na"].toInt() == na && t["nb"].toInt() == nb) marks.append(point);
  }
  int colour = 0;
  for (const auto& [b, points] : by_nb) {
    AddLine(*chart, pairs ? QString("nb = %1").arg(b) : QString(ftest ? "F statistic" : "AIC"), points,
            ParameterColor(colour++), LineRole::kEstimate, true);
  }
  AddMarks(*chart, "chosen", marks);
  SetValueAxes(*chart, pairs ? "na" : "order n (na = nb = n)", ftest ? "F statistic" : "AIC");
  return chart;
}

}  // namespace

ProgramFigures BuildFitFigures(const std::filesystem::path& folder) {
  ProgramFigures out;
  out.program = "fit";
  QJsonObject root;
  try {
    const std::optional<std::string> text = results::ReadFolderFile(folder, "fit.json");
    if (!text) Bad("fit.json", "missing");
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(*text), &error);
    // A failed parse yields a null document, so this one test catches both broken JSON and a top
    // level that is not an object.
    if (!document.isObject()) Bad("fit.json", "not a JSON object: " + error.errorString().toStdString());
    root = document.object();
  } catch (const std::exception& e) {
    out.problems.push_back(std::string("no figure drawn: ") + e.what());
    return out;
  }
  const double sample_time = root["settings"].toObject()["sample_time"].toDouble(1.0);
  // step_true and frequency_true are left unfilled, which is how StepPlot and BodePlot know to
  // draw no true plant.
  ModelJudgement j;
  const QJsonObject model = root["model"].toObject();
  j.model = model["title"].toString().toStdString();
  j.estimate.a = Doubles(model["a"]);
  j.estimate.b = Doubles(model["b"]);
  j.estimate.c = Doubles(model["c"]);
  j.fit_simulated = root["fit"].toObject()["simulated_percent"].toDouble();
  j.fit_predicted = root["fit"].toObject()["predicted_percent"].toDouble();
  const QJsonObject tests = root["residual_tests"].toObject();
  j.autocorrelation = Correlation(tests["autocorrelation"].toObject());
  j.cross_correlation = Correlation(tests["cross_correlation"].toObject());
  j.step_estimated = Doubles(root["step_response"].toObject()["y"]);
  const QJsonObject frequency = root["frequency_response"].toObject();
  const std::vector<double> omega = Doubles(frequency["omega"]), magnitude = Doubles(frequency["magnitude"]),
                            phase = Doubles(frequency["phase"]);
  // Stops at the shortest of the three arrays, so a point always has all its parts. With a sample
  // time of 0.1, an omega of 10 is stored as 1, and BodePlot's factor 1/0.1 turns it back into 10.
  for (std::size_t i = 0; i < omega.size() && i < magnitude.size() && i < phase.size(); ++i) {
    // Back to radians per sample: the plot scales by the sample time.
    j.frequency_estimated.push_back({omega[i] * sample_time, magnitude[i], phase[i]});
  }

  Draw(out, "fit-compare",
       StrFormat("%s on the validation part (its first %d samples at most): the measured output, the simulated "
                 "output (fit %.1f %%) and the one-step prediction (fit %.1f %%)",
                 j.model.c_str(), kFitCompareSamples, j.fit_simulated, j.fit_predicted),
       [&] {
         // The row limit is the same constant the caption quotes. The columns are filled into `j`
         // here, just before ComparePlot reads them; no other figure uses them.
         const auto rows = CsvRows(folder, "validation.csv", nullptr, kFitCompareSamples);
         j.validation_output = Column(rows, 3, "validation.csv");
         j.simulated = Column(rows, 4, "validation.csv");
         j.predicted = Column(rows, 5, "validation.csv");
         return ComparePlot(j);
       });
  Draw(out, "fit-residuals",
       StrFormat("%s: the autocorrelation of the prediction errors and their cross-correlation with the input, "
                 "with the 99 %% band ±2.58/√N (%d and %d lags outside)",
                 j.model.c_str(), j.autocorrelation.outside, j.cross_correlation.outside),
       [&] { return ResidualPlot(j); });
  Draw(out, "fit-step", j.model + ": the step response of the estimated model", [&] { return StepPlot(j, sample_time); });
  Draw(out, "fit-bode-magnitude", j.model + ": the magnitude of B/A in dB up to the Nyquist frequency",
       [&] { return BodePlot(j, true, sample_time); });
  Draw(out, "fit-bode-phase", j.model + ": the phase of B/A in degrees up to the Nyquist frequency",
       [&] { return BodePlot(j, false, sample_time); });
  std::error_code ec;
  // With an error_code the query does not throw; a failed one counts as no file, and the figure is
  // left out without a problem.
  if (std::filesystem::exists(folder / "trajectory.csv", ec)) {
    Draw(out, "fit-estimates", j.model + ": the recursive estimates over time", [&] {
      std::vector<std::string> header;
      // The largest size_t stands for no limit: the recursion is drawn over its whole length.
      const auto rows = CsvRows(folder, "trajectory.csv", &header, std::size_t(-1));
      return TrajectoryPlot(j.model, header, rows);
    });
  }
  // The candidates come from the order_search object of fit.json, already parsed above, so no
  // further file is opened.
  if (root.contains("order_search")) {
    Draw(out, "fit-orders", "The order search's criterion against the order, the chosen order marked",
         [&] { return OrdersPlot(root["order_search"].toObject()); });
  }
  return out;
}

}  // namespace sysid::figures
