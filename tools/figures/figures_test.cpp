#include <QApplication>
#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QFile>
#include <QImage>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QValueAxis>
#include <QRegularExpression>
#include <QScatterSeries>
#include <QSet>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <tuple>
#include <string>
#include <vector>

#include "figure_order.h"
#include "multi_step.h"
#include "garvent.h"
#include "isvarde.h"
#include "judgement_figures.h"
#include "judgements.h"
#include "lab.h"
#include "lab_figures.h"
#include "program_figures.h"
#include "signal_file.h"
#include "testing/file_size_limit.h"
#include "testing/temp_dir.h"
#include "text.h"

namespace sysid::figures {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// The test's own reading of the result files, apart from the tool's.

std::vector<std::vector<double>> Rows(const fs::path& file, std::size_t skip_lines,
                                      std::size_t skip_tokens) {
  std::ifstream in(file);
  EXPECT_TRUE(in) << file;
  std::vector<std::vector<double>> rows;
  std::string line;
  for (std::size_t n = 1; std::getline(in, line); ++n) {
    if (n <= skip_lines) continue;
    std::istringstream tokens(line);
    std::string token;
    std::vector<double> row;
    for (std::size_t t = 0; tokens >> token; ++t) {
      if (t >= skip_tokens) row.push_back(std::stod(token));
    }
    if (!row.empty()) rows.push_back(row);
  }
  return rows;
}

std::vector<double> ColumnOf(const std::vector<std::vector<double>>& rows, std::size_t c) {
  std::vector<double> out;
  for (const auto& row : rows) out.push_back(row.at(c));
  return out;
}

std::vector<double> Numbers(const fs::path& file) {
  return ReadSignalFile(file, 100000).values;
}

// label=value pairs by a regular expression, first occurrence kept.
std::map<std::string, double> Labelled(const fs::path& file) {
  QFile in(QString::fromStdString(file.string()));
  EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << file;
  const QString text = QString::fromUtf8(in.readAll());
  std::map<std::string, double> out;
  static const QRegularExpression pair(
      R"((?:^|[ \t\n])([A-Za-z]+[0-9]*(?:\[[0-9]+\])?)=[ \t]*(-?[0-9.]+))");
  for (auto it = pair.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    out.emplace(m.captured(1).toStdString(), m.captured(2).toDouble());
  }
  return out;
}

// ---------------------------------------------------------------------------
// What the charts hold, read back from their series.

const QChart& ChartOf(const ProgramFigures& figures, const std::string& name) {
  for (const Figure& f : figures.figures) {
    if (f.name == name) return *f.chart;
  }
  ADD_FAILURE() << "no figure " << name;
  static QChart none;
  return none;
}

const QXYSeries* Series(const QChart& chart, const QString& name) {
  for (const QAbstractSeries* s : chart.series()) {
    if (s->name() == name) return qobject_cast<const QXYSeries*>(s);
  }
  ADD_FAILURE() << "no series " << name.toStdString() << " in " << chart.title().toStdString();
  return nullptr;
}

std::vector<double> Ys(const QChart& chart, const QString& name) {
  std::vector<double> ys;
  if (const QXYSeries* s = Series(chart, name)) {
    for (const QPointF& p : s->points()) ys.push_back(p.y());
  }
  return ys;
}

std::vector<double> Bars(const QChart& chart, const QString& set_name) {
  for (const QAbstractSeries* s : chart.series()) {
    if (const auto* bars = qobject_cast<const QBarSeries*>(s)) {
      for (const QBarSet* set : bars->barSets()) {
        if (set->label() != set_name) continue;
        std::vector<double> values;
        for (int i = 0; i < set->count(); ++i) values.push_back(set->at(i));
        return values;
      }
    }
  }
  ADD_FAILURE() << "no bar set " << set_name.toStdString();
  return {};
}

// The one QApplication of these tests, offscreen as sysid-figures draws,
// ended after the last test while Qt's own objects are still there.
std::unique_ptr<QApplication>& Application() {
  static std::unique_ptr<QApplication> application;
  return application;
}
class QtEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { Application().reset(); }
};
[[maybe_unused]] ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

class QtTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "figures_test";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() != nullptr) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    Application() = std::make_unique<QApplication>(argc, argv);
  }
};

// The demonstration of this test run in UTF-8 (the CTest fixture
// demo_UTF-8), read only: a test that changes it works on a copy.
class FiguresTest : public QtTest {
 protected:
  static fs::path Folder() { return SYSID_TEST_DEMO_UTF8; }
  static fs::path File(const std::string& program, const std::string& name) {
    return Folder() / program / name;
  }
  static ProgramFigures Build(const std::string& program) {
    ProgramFigures figures = BuildProgramFigures(program, Folder());
    EXPECT_TRUE(figures.problems.empty()) << figures.problems.front();
    return figures;
  }

 private:
};

TEST_F(FiguresTest, RecursiveEstimatesAreTheResultFilesColumns) {
  {
    SCOPED_TRACE("Dumarel");
    const auto rows = Rows(File("Dumarel", "递推结果.txt"), 0, 0);
    const auto figures = Build("Dumarel");
    const QChart& chart = ChartOf(figures, "dumarel-estimates");
    EXPECT_EQ(Ys(chart, "a estimate"), ColumnOf(rows, 0));
    EXPECT_EQ(Ys(chart, "b estimate"), ColumnOf(rows, 1));
    EXPECT_EQ(Ys(chart, "a true"), (std::vector<double>{0.8, 0.8, 0.6, 0.6}));
    EXPECT_EQ(Series(chart, "a true")->points()[1].x(), 300.0);
  }
  {
    SCOPED_TRACE("Brevane");
    const auto estimates = Rows(File("Brevane", "mdata.txt"), 0, 0);
    const auto truth = Rows(File("Brevane", "tdata.txt"), 0, 0);
    const auto figures = Build("Brevane");
    const QChart& chart = ChartOf(figures, "brevane-window");
    EXPECT_EQ(Ys(chart, "a estimate"), ColumnOf(estimates, 0));
    EXPECT_EQ(Ys(chart, "b estimate"), ColumnOf(estimates, 1));
    EXPECT_EQ(Ys(chart, "a true"), ColumnOf(truth, 0));
    EXPECT_EQ(Ys(chart, "b true"), ColumnOf(truth, 1));
    // The demonstration stops at the window whose newest sample is 776.
    const QXYSeries* stop = Series(chart, "both within 1 %: sample 776");
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->points()[0].x(), 201.0 + double(estimates.size() - 1));
  }
  {
    SCOPED_TRACE("Garvent");
    const auto rows = Rows(File("Garvent", "Data3.txt"), 1, 0);
    const auto figures = Build("Garvent");
    const QChart& chart = ChartOf(figures, "garvent-estimates");
    const char* names[] = {"a1", "a2", "b1", "b2", "c1", "c2"};
    for (std::size_t p = 0; p < 6; ++p) {
      EXPECT_EQ(Ys(chart, QString("%1 estimate").arg(names[p])), ColumnOf(rows, p)) << names[p];
      EXPECT_EQ(Ys(chart, QString("%1 true").arg(names[p])),
                std::vector<double>(2, garvent::kGarventTruth[p]));
    }
  }
  {
    SCOPED_TRACE("Elvaris");
    const auto rows = Rows(File("Elvaris", "IV.txt"), 1, 1);
    ASSERT_EQ(rows.size(), 600u);
    const auto figures = Build("Elvaris");
    const QChart& chart = ChartOf(figures, "elvaris-estimates");
    const char* names[] = {"a1", "a2", "b1", "b2"};
    for (std::size_t p = 0; p < 4; ++p) {
      EXPECT_EQ(Ys(chart, QString("%1 estimate").arg(names[p])), ColumnOf(rows, p)) << names[p];
    }
    EXPECT_EQ(Ys(chart, "a1 true"), std::vector<double>(2, -1.5));
  }
}

TEST_F(FiguresTest, OrderCriteriaAreTheResultFilesValues) {
  {
    SCOPED_TRACE("Corvath");
    const auto v = Labelled(File("Corvath", "shuchu.txt"));
    const auto figures = Build("Corvath");
    EXPECT_EQ(Ys(ChartOf(figures, "corvath-loss"), "loss v(n)"),
              (std::vector<double>{v.at("v1"), v.at("v2"), v.at("v3"), v.at("v4"), v.at("v5"),
                                   v.at("v6")}));
    EXPECT_EQ(Ys(ChartOf(figures, "corvath-f"), "F statistic t(n)"),
              (std::vector<double>{v.at("t2"), v.at("t3"), v.at("t4"), v.at("t5"), v.at("t6")}));
    EXPECT_EQ(Ys(ChartOf(figures, "corvath-f"), "threshold 3"), (std::vector<double>{3, 3}));
  }
  {
    SCOPED_TRACE("Korvane");
    const auto aic = Labelled(File("Korvane", "sita_aic.txt"));
    const auto f = Labelled(File("Korvane", "sita_f.txt"));
    const auto pure = Labelled(File("Korvane", "sita.txt"));
    const auto table = Rows(File("Korvane", "aic.txt"), 0, 0);
    const auto figures = Build("Korvane");
    const QChart& aic_chart = ChartOf(figures, "korvane-aic");
    std::vector<double> expected;
    for (int n = 1; aic.count("AIC" + std::to_string(n)); ++n) {
      expected.push_back(aic.at("AIC" + std::to_string(n)));
    }
    EXPECT_EQ(Ys(aic_chart, "AIC(n)"), expected);
    const int na = int(aic.at("na"));
    const QXYSeries* chosen = Series(aic_chart, QString("chosen order %1").arg(na));
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->points()[0], QPointF(na, expected[std::size_t(na - 1)]));

    expected.clear();
    for (int i = 1; i <= 9; ++i) expected.push_back(f.at("t" + std::to_string(i)));
    EXPECT_EQ(Ys(ChartOf(figures, "korvane-ftest"), "F statistic t(n)"), expected);

    for (std::size_t r = 0; r < table.size(); ++r) {
      EXPECT_EQ(Ys(ChartOf(figures, "korvane-pureaic"), QString("AIC, na = %1").arg(r + 1)),
                table[r]);
    }
    const QChart& bars = ChartOf(figures, "korvane-estimates");
    const std::vector<double> recursion = Bars(bars, "AIC order recursion");
    const std::vector<double> search = Bars(bars, "pure AIC search");
    ASSERT_EQ(recursion.size(), 10u);
    for (int i = 1; i <= 5; ++i) {
      EXPECT_EQ(recursion[std::size_t(i - 1)], aic.at("a[" + std::to_string(i) + "]"));
      EXPECT_EQ(recursion[std::size_t(4 + i)], aic.at("b[" + std::to_string(i) + "]"));
      EXPECT_EQ(search[std::size_t(i - 1)], pure.at("a" + std::to_string(i)));
    }
    EXPECT_EQ(Bars(bars, "true")[0], -1.185);
  }
}

TEST_F(FiguresTest, MultiStepFiguresAreTheResultFilesValues) {
  for (const auto& [program, impulse, result] :
       {std::tuple{"Fenoval", "h1.txt", "fenoval.txt"}, {"Hollane", "h2.txt", "hollane.txt"}}) {
    SCOPED_TRACE(program);
    const auto figures = Build(program);
    const std::string stem = program == std::string("Fenoval") ? "fenoval" : "hollane";
    const QChart& chart = ChartOf(figures, stem + "-impulse");
    EXPECT_EQ(Ys(chart, "g(j) estimate"), Numbers(File(program, impulse)));
    const std::vector<double> truth = Ys(chart, "g(j) true");
    ASSERT_EQ(truth.size(), 51u);
    EXPECT_EQ(truth[2], 0.7);  // b1
    EXPECT_EQ(Bars(ChartOf(figures, stem + "-estimates"), "estimate"),
              Numbers(File(program, result)));
    EXPECT_EQ(Bars(ChartOf(figures, stem + "-estimates"), "true").back(), 0.41);
  }
}

TEST_F(FiguresTest, TessaryStatesAreTheMeasurementsAndFitThem) {
  const auto measured = Rows(File("Tessary", "simu.txt"), 0, 0);
  const auto figures = Build("Tessary");
  const QChart& chart = ChartOf(figures, "tessary-states");
  for (int s = 0; s < 7; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(Ys(chart, QString("x%1 measured").arg(s)), ColumnOf(measured, std::size_t(s)));
    const std::vector<double> simulated = Ys(chart, QString("x%1 simulated").arg(s));
    ASSERT_EQ(simulated.size(), measured.size());
    // The printed criterion is about 5e-6: the estimates reproduce the states.
    for (std::size_t i = 0; i < simulated.size(); ++i) {
      EXPECT_NEAR(simulated[i], measured[i][std::size_t(s)], 2e-3);
    }
  }
}

TEST_F(FiguresTest, BodePlotsShowBothFormsAndTheNyquistFrequency) {
  for (const char* program : {"Isvarde", "Jorvick"}) {
    SCOPED_TRACE(program);
    const auto figures = Build(program);
    const std::string stem = program == std::string("Isvarde") ? "isvarde" : "jorvick";
    const QChart& magnitude = ChartOf(figures, stem + "-bode-magnitude");
    const QChart& phase = ChartOf(figures, stem + "-bode-phase");
    const bool from_s = stem == "isvarde";
    const QString s_name = QString("continuous H(s), s = jω (%1)").arg(from_s ? "given" : "converted");
    const QString z_name = QString("discrete H(z), z = exp(jωT) (%1)").arg(from_s ? "converted" : "given");
    // 1/(s + 1) and (z + 1)/(2z): 0 dB and 0 degrees at low frequency; the
    // discrete form's zero at z = -1 pulls it down towards Nyquist (pi/2).
    for (const QString& name : {s_name, z_name}) {
      EXPECT_NEAR(Ys(magnitude, name).front(), 0.0, 1e-3) << name.toStdString();
      EXPECT_NEAR(Ys(phase, name).front(), 0.0, 0.2) << name.toStdString();
    }
    EXPECT_LT(Ys(magnitude, z_name).back(), -30.0);
    EXPECT_NEAR(Ys(phase, z_name).back(), -90.0, 1.0);
    EXPECT_LE(Series(magnitude, z_name)->points().back().x(), M_PI / 2);
    EXPECT_NE(Series(magnitude, "Nyquist π/T = 1.571 rad/s"), nullptr);
  }
}

// The transfer function is what the demonstration's record says was typed:
// other answers give another figure, and without the record there is none.
TEST_F(FiguresTest, BodePlotsFollowTheAnswersTheRunRecordKeeps) {
  const sysid::testing::TempDir dir;
  const fs::path jorvick = dir.path() / "Jorvick";
  fs::create_directories(jorvick);
  {
    const ProgramFigures none = BuildProgramFigures("Jorvick", dir.path());
    EXPECT_TRUE(none.figures.empty());
    ASSERT_EQ(none.problems.size(), 1u);
    EXPECT_NE(none.problems[0].find("demo-run.tsv: missing"), std::string::npos) << none.problems[0];
  }
  // (z + 1)/(2z) as before, with T = 1 instead of 2: Nyquist at pi.
  sysid::testing::WriteFile(jorvick / "demo-run.tsv",
                            "command\tstatus\tseconds\tconsole\tinput\n"
                            "jorvick < demo-run-1.input\t0\t0.001\tdemo-run-1.log\tdemo-run-1.input\n");
  {
    const ProgramFigures missing = BuildProgramFigures("Jorvick", dir.path());
    ASSERT_EQ(missing.problems.size(), 1u);
    EXPECT_NE(missing.problems[0].find("demo-run-1.input: missing"), std::string::npos)
        << missing.problems[0];
  }
  const std::string answers = "1\n1\n0\n1 1 2 0\n";
  sysid::testing::WriteFile(jorvick / "demo-run-1.input", answers);
  {
    const ProgramFigures missing = BuildProgramFigures("Jorvick", dir.path());
    ASSERT_EQ(missing.problems.size(), 1u);
    EXPECT_NE(missing.problems[0].find("demo-run-1.log: missing"), std::string::npos)
        << missing.problems[0];
  }
  // The converted form is what jorvick printed for these answers.
  std::istringstream in(answers);
  std::ostringstream printed, errors;
  ASSERT_EQ(isvarde::RunBilinear(isvarde::kJorvick, jorvick, in, printed, errors), 0) << errors.str();
  sysid::testing::WriteFile(jorvick / "demo-run-1.log", printed.str());
  const ProgramFigures figures = BuildProgramFigures("Jorvick", dir.path());
  ASSERT_TRUE(figures.problems.empty()) << figures.problems.front();
  const QChart& magnitude = ChartOf(figures, "jorvick-bode-magnitude");
  EXPECT_NE(Series(magnitude, "Nyquist π/T = 3.142 rad/s"), nullptr);
  EXPECT_LE(Series(magnitude, "discrete H(z), z = exp(jωT) (given)")->points().back().x(), M_PI);
}

TEST_F(FiguresTest, LumiskEstimatesAreTheResultsFilesAndResidualsAreCorrelated) {
  const auto figures = Build("Lumisk");
  for (const bool model_one : {true, false}) {
    SCOPED_TRACE(model_one);
    const std::string model = model_one ? "模型一" : "模型二";
    const auto carma = Labelled(File("Lumisk", "sita_" + model + "_CARMA.txt"));
    const QChart& bars =
        ChartOf(figures, model_one ? "lumisk-estimates-model1" : "lumisk-estimates-model2");
    const std::vector<double> values = Bars(bars, "CARMA estimate");
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values[0], carma.at("a[1]"));
  }
  const auto zzz = Rows(File("Lumisk", "ZZZ.txt"), 0, 0);
  const QChart& acf = ChartOf(figures, "lumisk-residual-acf");
  for (const QString& name : {QString("CAR fit residuals"), QString("CARMA fit residuals")}) {
    const std::vector<double> r = Ys(acf, name);
    ASSERT_EQ(r.size(), 21u);
    EXPECT_DOUBLE_EQ(r[0], 1.0);
    // Lag 1 straight from the file: output minus fit, rows 10 on.
    const std::size_t column = name.startsWith("CAR ") ? 1 : 2;
    double num = 0.0, den = 0.0;
    for (std::size_t k = 10; k < zzz.size(); ++k) {
      const double e = zzz[k][0] - zzz[k][column];
      den += e * e;
      if (k + 1 < zzz.size()) num += e * (zzz[k + 1][0] - zzz[k + 1][column]);
    }
    EXPECT_NEAR(r[1], num / den, 1e-12) << name.toStdString();
  }
  EXPECT_DOUBLE_EQ(Ys(acf, "95 % band ±1.96/√N (N = 590)").front(), 1.96 / std::sqrt(590.0));
}

// Every figure saved: a PNG that shows a drawing and an SVG that parses.
// The compare plot of every judged model: the measured output, the simulated
// and the predicted output of the validation record are the judgement's
// numbers, and the legend gives the fits; the tool's figures of the model are
// those of the judgement of the demonstration's records.
TEST_F(FiguresTest, ComparePlotsAreTheJudgementsNumbers) {
  const auto ys = [](const std::vector<double>& values) {
    return std::vector<double>(values.begin(), values.end());
  };
  int models = 0;
  for (const std::string& program : FigurePrograms()) {
    if (!results::JudgesModels(program)) continue;
    SCOPED_TRACE(program);
    const results::ProgramJudgement judgement = results::JudgeProgram(Folder(), program, Encoding::kUtf8);
    ASSERT_EQ(judgement.failure, "");
    const ProgramFigures figures = Build(program);
    for (const ModelJudgement& j : judgement.models) {
      SCOPED_TRACE(j.model);
      ++models;
      const QChart& chart = ChartOf(figures, ModelStem(j.model) + "-compare");
      const QString simulated = QString("simulated (fit %1 %)").arg(j.fit_simulated, 0, 'f', 1);
      const QString predicted = QString("one-step predicted (fit %1 %)").arg(j.fit_predicted, 0, 'f', 1);
      EXPECT_EQ(Ys(chart, "measured y"), ys(j.validation_output));
      EXPECT_EQ(Ys(chart, simulated), ys(j.simulated));
      EXPECT_EQ(Ys(chart, predicted), ys(j.predicted));
      EXPECT_EQ(static_cast<int>(j.simulated.size()), j.validation_length);
      // The residual figure's band is the judgement's, its step response the true plant's.
      const QChart& residuals = ChartOf(figures, ModelStem(j.model) + "-residuals");
      EXPECT_EQ(Ys(residuals, "99 % band ±2.58/√N").front(), j.autocorrelation.band);
      EXPECT_EQ(Ys(ChartOf(figures, ModelStem(j.model) + "-step"), "true plant"), j.step_true);
      // The Bode plots' frequency axis starts at a whole decade, labelled.
      for (const char* figure : {"-bode-magnitude", "-bode-phase"}) {
        const auto* axis =
            qobject_cast<const QLogValueAxis*>(ChartOf(figures, ModelStem(j.model) + figure).axes(Qt::Horizontal).value(0));
        ASSERT_NE(axis, nullptr);
        EXPECT_NEAR(axis->min(), 0.01, 1e-9);
        EXPECT_LE(axis->min(), 0.01);
      }
    }
  }
  EXPECT_EQ(models, 12);
}

// An error bar as drawn: the x of its middle stroke and its two ends.
struct ErrorBar {
  double x, low, high;
};
std::vector<ErrorBar> ErrorBars(const QChart& chart) {
  std::vector<ErrorBar> bars;
  for (const QAbstractSeries* s : chart.series()) {
    const auto* line = qobject_cast<const QLineSeries*>(s);
    if (line == nullptr || line->name() != kTwoSigmaName) continue;
    // The lower cap, up the middle, the upper cap.
    EXPECT_EQ(line->count(), 6);
    bars.push_back({line->at(2).x(), line->at(2).y(), line->at(3).y()});
  }
  return bars;
}

// Each judged model's estimates carry their ±2σ error bars on one bar chart:
// the program's own where it draws the estimates as bars (the bars of the
// model's group, each bar's error bar over its middle, from the estimate -
// 2σ to + 2σ of the judgement's standard error, none where the model has no
// such parameter), else a chart of their own.
TEST_F(FiguresTest, EstimatesBarsCarryTheJudgementsTwoSigma) {
  const struct {
    const char* program;
    const char* figure;
    const char* group;  // the model's bars
    const char* model;
  } cases[] = {
      {"Fenoval", "fenoval-estimates", "estimate", "Fenoval"},
      {"Hollane", "hollane-estimates", "estimate", "Hollane"},
      {"Korvane", "korvane-estimates", "AIC order recursion", "Korvane (AIC order recursion)"},
      {"Korvane", "korvane-estimates", "F-test", "Korvane (F-test)"},
      {"Korvane", "korvane-estimates", "pure AIC search", "Korvane (pure AIC)"},
      {"Lumisk", "lumisk-estimates-model1", "CARMA estimate", "Lumisk (model one)"},
      {"Lumisk", "lumisk-estimates-model2", "CARMA estimate", "Lumisk (model two)"},
      {"Dumarel", "dumarel-two-sigma", "estimate", "Dumarel"},
      {"Brevane", "brevane-two-sigma", "estimate", "Brevane"},
      {"Garvent", "garvent-two-sigma", "estimate", "Garvent"},
      {"Elvaris", "elvaris-two-sigma", "estimate", "Elvaris"},
      {"Corvath", "corvath-two-sigma", "estimate", "Corvath"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    const results::ProgramJudgement judgement = results::JudgeProgram(Folder(), c.program, Encoding::kUtf8);
    const auto j = std::find_if(judgement.models.begin(), judgement.models.end(),
                                [&](const ModelJudgement& m) { return m.model == c.model; });
    ASSERT_NE(j, judgement.models.end());
    ASSERT_FALSE(j->singular);
    const ProgramFigures figures = Build(c.program);
    const QChart& chart = ChartOf(figures, c.figure);
    if (!std::string(c.figure).ends_with("-two-sigma")) {
      for (const Figure& f : figures.figures) EXPECT_NE(f.name, ModelStem(c.model) + "-two-sigma") << "drawn twice";
    }
    const QBarSeries* series = nullptr;
    for (const QAbstractSeries* s : chart.series()) {
      if (const auto* b = qobject_cast<const QBarSeries*>(s)) series = b;
    }
    ASSERT_NE(series, nullptr);
    auto* axis = qobject_cast<QBarCategoryAxis*>(chart.axes(Qt::Horizontal).value(0));
    ASSERT_NE(axis, nullptr);
    const QStringList categories = axis->categories();
    const std::vector<double> values = Bars(chart, c.group);
    ASSERT_EQ(values.size(), std::size_t(categories.size()));
    int group = 0;
    while (group < series->count() && series->barSets()[group]->label() != c.group) ++group;
    // Qt Charts lays out bar g of G in category k over k - w/2 + g w/G .. k - w/2 + (g + 1) w/G.
    const double w = series->barWidth(), sets = series->count();
    const std::vector<ErrorBar> drawn = ErrorBars(chart);
    int matched = 0;
    for (qsizetype k = 0; k < categories.size(); ++k) {
      SCOPED_TRACE(categories[k].toStdString());
      const double from = double(k) - w / 2 + group * w / sets, to = from + w / sets;
      std::vector<ErrorBar> over;
      for (const ErrorBar& bar : drawn) {
        if (bar.x > from && bar.x < to) over.push_back(bar);
      }
      const auto p = std::find_if(j->parameters.begin(), j->parameters.end(),
                                  [&](const ParameterJudgement& q) { return q.name == categories[k].toStdString(); });
      if (p == j->parameters.end()) {
        EXPECT_TRUE(over.empty());
        continue;
      }
      ASSERT_EQ(over.size(), 1u);
      EXPECT_NEAR(over[0].x, (from + to) / 2, 1e-12);
      EXPECT_DOUBLE_EQ(over[0].low, values[std::size_t(k)] - 2.0 * p->standard_error);
      EXPECT_DOUBLE_EQ(over[0].high, values[std::size_t(k)] + 2.0 * p->standard_error);
      ++matched;
    }
    EXPECT_EQ(matched, static_cast<int>(j->parameters.size()));
    // The value axis shows every error bar whole.
    const auto* y = qobject_cast<const QValueAxis*>(chart.axes(Qt::Vertical).value(0));
    ASSERT_NE(y, nullptr);
    for (const ErrorBar& bar : drawn) {
      EXPECT_GE(bar.low, y->min());
      EXPECT_LE(bar.high, y->max());
    }
  }
}

// The figures of a program's section open with the judged models' compare
// plots, then their residuals, step responses and Bode diagrams, in the
// order of the figure tool's table (the report sorts by it too).
TEST(FigurePieces, FigureRankFollowsTheKindsOfTheJudgedModelsFigures) {
  const std::vector<std::string> files = {
      "figures/korvane-f-test-compare.png", "figures/dumarel-residuals.png", "figures/lumisk-residual-acf.png",
      "figures/fenoval-step.png",           "figures/isvarde-bode-magnitude.png", "figures/hollane-bode-phase.png",
      "figures/fenoval-estimates.png",      "Korvane/korvane_dialog.png",     "figures/corvath-f.png",
      "figures/korvane-ftest.png"};
  std::vector<std::size_t> ranks;
  for (const std::string& file : files) ranks.push_back(FigureRank(file));
  EXPECT_EQ(ranks, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 6, 6, 6}));
}

// Only the groups drawn at the plot area's corner (the series) are clipped,
// to a rectangle of the plot area's size; the legend's and the axes' are not.
TEST(FigurePieces, TheSeriesOfAnSvgAreClippedToThePlotArea) {
  QByteArray svg =
      "<svg><defs>\n</defs>\n"
      "<g fill=\"none\" transform=\"matrix(1,0,0,1,71.0625,48)\">\n<polyline points=\"1,2 3,9000\"/></g>\n"
      "<g fill=\"none\" transform=\"matrix(1,0,0,1,834.98,245.5)\">\n<polyline points=\"0,0 9,0\"/></g>\n"
      "<g fill=\"none\" transform=\"matrix(1,0,0,1,0,0)\">\n<polyline points=\"71,48 71,499\"/></g>\n</svg>";
  ClipToPlotArea(svg, QRectF(71.0625, 48, 736.5, 451));
  QXmlStreamReader xml(svg);
  std::vector<std::string> clips;
  std::string rect;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const auto a = xml.attributes();
    if (xml.name() == u"g") clips.push_back(a.value("clip-path").toString().toStdString());
    if (xml.name() == u"rect") {
      rect = QString("%1,%2,%3,%4").arg(a.value("x"), a.value("y"), a.value("width"), a.value("height")).toStdString();
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_EQ(clips, (std::vector<std::string>{"url(#plot-area)", "", ""}));
  EXPECT_EQ(rect, "0,0,736.5,451");
}

TEST(FigurePieces, ModelStemIsTheModelsNameInLowerCaseWords) {
  EXPECT_EQ(ModelStem("Dumarel"), "dumarel");
  EXPECT_EQ(ModelStem("Korvane (F-test)"), "korvane-f-test");
  EXPECT_EQ(ModelStem("Lumisk (model two)"), "lumisk-model-two");
}

TEST_F(FiguresTest, EveryFigureIsDrawnAsPngAndSvg) {
  const sysid::testing::TempDir out;
  int drawn = 0;
  for (const std::string& program : FigurePrograms()) {
    SCOPED_TRACE(program);
    const ProgramFigures figures = Build(program);
    EXPECT_FALSE(figures.figures.empty());
    for (const Figure& figure : figures.figures) {
      SCOPED_TRACE(figure.name);
      const auto paths = SaveFigure(figure, out.path());
      ++drawn;
      QImage image(QString::fromStdString(paths[0].string()));
      ASSERT_FALSE(image.isNull());
      EXPECT_EQ(image.size(), kFigureSize);
      QSet<QRgb> colours;
      int inked = 0;  // pixels of the plot area's middle that are not background
      const QRgb background = image.pixel(image.width() / 2, 3);
      for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
          const QRgb c = image.pixel(x, y);
          colours.insert(c);
          const bool middle = x > 120 && x < 700 && y > 60 && y < 480;
          if (middle && qGray(c) < 200 && c != background) ++inked;
        }
      }
      EXPECT_GT(colours.size(), 20);
      EXPECT_GT(inked, 200);

      QFile svg(QString::fromStdString(paths[1].string()));
      ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
      QXmlStreamReader xml(&svg);
      int paths_drawn = 0, clipped = 0;
      while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement &&
            (xml.name() == u"path" || xml.name() == u"polyline")) {
          ++paths_drawn;
        }
        if (xml.isStartElement() && xml.name() == u"g" &&
            xml.attributes().value("clip-path") == u"url(#plot-area)") {
          ++clipped;
        }
      }
      // The series are clipped to the plot area, as in the PNG.
      EXPECT_GT(clipped, 0);
      EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
      EXPECT_GE(paths_drawn, int(figure.chart->series().size()));
    }
  }
  EXPECT_GE(drawn, 22);
}

// Each file replaces the old one only once it is written whole: a write that
// fails (here at a file size limit, as on a full disk) leaves the old PNG and
// SVG and no temporary file beside them.
TEST_F(FiguresTest, AFailedWriteLeavesTheLastGoodFigure) {
  const sysid::testing::TempDir out;
  const ProgramFigures figures = Build("Dumarel");
  ASSERT_FALSE(figures.figures.empty());
  const Figure& figure = figures.figures.front();
  const auto paths = SaveFigure(figure, out.path());
  for (const fs::path& path : paths) sysid::testing::WriteFile(path, "the last good " + path.extension().string());
  {
    const sysid::results::testing::FileSizeLimit limit(4096);
    try {
      (void)SaveFigure(figure, out.path());
      ADD_FAILURE() << "written past the limit";
    } catch (const FigureInputError& e) {
      EXPECT_EQ(std::string(e.what()), paths[0].string() + ": cannot be written");
    }
  }
  for (const fs::path& path : paths) {
    EXPECT_EQ(sysid::testing::ReadFile(path), "the last good " + path.extension().string());
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(out.path()), {}), 2);
  EXPECT_THROW((void)SaveFigure(figure, out / "no folder"), FigureInputError);
}

// A bad or missing result file: one line naming the figure and the file, and
// the program's other figures are still drawn.
TEST_F(FiguresTest, BadResultFileLeavesOutOnlyItsFigure) {
  const sysid::testing::TempDir copy;
  for (const char* program : {"Dumarel", "Korvane", "Lumisk"}) {
    fs::copy(Folder() / program, copy / program, fs::copy_options::recursive);
  }
  sysid::testing::WriteFile(copy / "Dumarel" / "递推结果.txt", "0.1 0.2\n0.3 oops\n");
  fs::remove(copy / "Korvane" / "aic.txt");
  sysid::testing::WriteFile(copy / "Lumisk" / "sita_模型二_CARMA.txt", "AIC最终辨识结果为：\n");
  const struct {
    const char* program;
    const char* figure;
    const char* file;
    std::size_t still_drawn;
  } cases[] = {
      // The judged models' five figures each are drawn from the records, not
      // the result files, and their estimates with ±2σ where the program's own
      // bar chart of them is not drawn.
      {"Dumarel", "dumarel-estimates", "递推结果.txt: line 2: \"oops\" is not a number", 0 + 5 + 1},
      {"Korvane", "korvane-pureaic", "aic.txt: missing", 3 + 3 * 5},
      {"Lumisk", "lumisk-estimates-model2", "sita_模型二_CARMA.txt", 2 + 2 * 5 + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    const ProgramFigures figures = BuildProgramFigures(c.program, copy.path());
    ASSERT_EQ(figures.problems.size(), 1u);
    EXPECT_EQ(figures.problems[0].rfind(std::string(c.figure) + " not drawn: ", 0), 0u)
        << figures.problems[0];
    EXPECT_NE(figures.problems[0].find(c.file), std::string::npos) << figures.problems[0];
    EXPECT_EQ(figures.problems[0].find('\n'), std::string::npos);
    EXPECT_EQ(figures.figures.size(), c.still_drawn);
  }
  // Lumisk's model two has no bar chart of its estimates now: they are drawn
  // on their own, a, b and c of the order 2 that its AIC chooses.
  const ProgramFigures lumisk = BuildProgramFigures("Lumisk", copy.path());
  EXPECT_EQ(ErrorBars(ChartOf(lumisk, "lumisk-model-two-two-sigma")).size(), 6u);
}

// ---------------------------------------------------------------------------
// The pieces.

// ---------------------------------------------------------------------------
// The figures of sysid-lab's experiments.

// A summary CSV as the test reads it: column name to the cells of each row.
std::map<std::string, std::vector<std::string>> Csv(const fs::path& file) {
  std::ifstream in(file);
  EXPECT_TRUE(in) << file;
  std::string line;
  std::getline(in, line);
  std::vector<std::string> header;
  std::stringstream names(line);
  for (std::string name; std::getline(names, name, ',');) header.push_back(name);
  std::map<std::string, std::vector<std::string>> columns;
  while (std::getline(in, line)) {
    std::stringstream cells(line);
    std::string cell;
    for (std::size_t c = 0; c < header.size() && std::getline(cells, cell, ','); ++c) {
      columns[header[c]].push_back(cell);
    }
  }
  return columns;
}

// The numbers of `column` in the rows where `key` has `value` (every row
// with an empty key).
std::vector<double> Where(const std::map<std::string, std::vector<std::string>>& csv,
                          const std::string& column, const std::string& key = "",
                          const std::string& value = "") {
  std::vector<double> out;
  const std::vector<std::string>& cells = csv.at(column);
  for (std::size_t r = 0; r < cells.size(); ++r) {
    if (key.empty() || csv.at(key)[r] == value) out.push_back(std::stod(cells[r]));
  }
  return out;
}

const QAreaSeries* Band(const QChart& chart, const QString& name) {
  for (const QAbstractSeries* s : chart.series()) {
    if (s->name() == name) return qobject_cast<const QAreaSeries*>(s);
  }
  ADD_FAILURE() << "no band " << name.toStdString();
  return nullptr;
}

std::vector<double> YsOf(const QXYSeries* series) {
  std::vector<double> ys;
  for (const QPointF& p : series->points()) ys.push_back(p.y());
  return ys;
}

class LabFiguresTest : public QtTest {
 protected:
  // Every experiment of sysid-lab at a small size into the folder lab/.
  static void SetUpTestSuite() {
    QtTest::SetUpTestSuite();
    folder_ = new sysid::testing::TempDir;
    const std::vector<std::vector<std::string>> experiments = {
        {"tracking", "--runs", "12"},
        {"bias", "--runs", "12", "--samples", "300"},
        {"convergence", "--runs", "12", "--lengths", "50,100,200"},
        {"order", "--runs", "12", "--lengths", "100,300", "--variances", "0.01,1"},
    };
    for (std::vector<std::string> args : experiments) {
      args.insert(args.end(), {"--out", "lab"});
      std::ostringstream out, err;
      ASSERT_EQ(lab::RunLab(args, folder_->path(), out, err), 0) << err.str();
    }
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  static fs::path Lab() { return folder_->path() / "lab"; }
  static ProgramFigures Build(const std::string& experiment) {
    ProgramFigures figures = BuildLabFigures(experiment, Lab());
    EXPECT_TRUE(figures.problems.empty()) << figures.problems.front();
    for (const Figure& figure : figures.figures) {
      EXPECT_TRUE(figure.name.starts_with(experiment + "-")) << figure.name;
    }
    return figures;
  }

 private:
  static sysid::testing::TempDir* folder_;
};
sysid::testing::TempDir* LabFiguresTest::folder_ = nullptr;

TEST_F(LabFiguresTest, SeriesAreTheSummaryFilesNumbers) {
  {
    SCOPED_TRACE("bias");
    const auto csv = Csv(Lab() / "bias_summary.csv");
    const auto figures = Build("bias");
    ASSERT_EQ(figures.figures.size(), 4u);
    const QChart& chart = ChartOf(figures, "bias-b2");
    for (const char* estimator : {"ls", "rels", "riv", "els"}) {
      SCOPED_TRACE(estimator);
      std::vector<double> mean, std, truth;
      for (std::size_t r = 0; r < csv.at("mean").size(); ++r) {
        if (csv.at("parameter")[r] != "b2" || csv.at("estimator")[r] != estimator) continue;
        mean.push_back(std::stod(csv.at("mean")[r]));
        std.push_back(std::stod(csv.at("std")[r]));
        truth.push_back(std::stod(csv.at("truth")[r]));
      }
      ASSERT_EQ(mean.size(), 4u);  // the four default noise variances
      EXPECT_EQ(Ys(chart, QString(estimator) + " mean"), mean);
      const QAreaSeries* band = Band(chart, QString(estimator) + " mean ± 1 std over 12 runs");
      ASSERT_NE(band, nullptr);
      for (std::size_t i = 0; i < mean.size(); ++i) {
        EXPECT_EQ(YsOf(band->upperSeries())[i], mean[i] + std[i]);
        EXPECT_EQ(YsOf(band->lowerSeries())[i], mean[i] - std[i]);
      }
      EXPECT_EQ(Ys(chart, "b2 true"), truth);
    }
  }
  {
    SCOPED_TRACE("convergence");
    const auto csv = Csv(Lab() / "convergence_summary.csv");
    const auto figures = Build("convergence");
    const QChart& chart = ChartOf(figures, "convergence-error");
    for (const char* estimator : {"ls", "rels", "riv", "els"}) {
      EXPECT_EQ(Ys(chart, QString(estimator) + " rms error"),
                Where(csv, "rms_error", "estimator", estimator));
    }
    EXPECT_EQ(Ys(chart, "c/√N reference"), Where(csv, "reference_1_over_sqrt_n", "estimator", "ls"));
    EXPECT_EQ(chart.axes(Qt::Vertical).value(0)->titleText(), "rms error of the estimates, |θ\u0302 − θ|");
    EXPECT_NEAR(Ys(chart, "c/√N reference")[0] / Ys(chart, "c/√N reference")[2], 2.0, 1e-12);
  }
  {
    SCOPED_TRACE("order");
    const auto csv = Csv(Lab() / "order_summary.csv");
    const auto figures = Build("order");
    EXPECT_EQ(figures.figures.size(), 3u * 2u);  // three methods at two lengths
    const QChart& chart = ChartOf(figures, "order-pure_aic-n300");
    std::vector<double> share;
    for (std::size_t r = 0; r < csv.at("share").size(); ++r) {
      if (csv.at("method")[r] == "pure_aic" && csv.at("samples")[r] == "300" &&
          csv.at("variance")[r] == "1") {
        share.push_back(std::stod(csv.at("share")[r]));
      }
    }
    ASSERT_EQ(share.size(), 10u);
    EXPECT_EQ(Bars(chart, "noise variance 1"), share);
    // Every histogram on one axis of shares from 0 to 1, to be compared by eye.
    for (const Figure& figure : figures.figures) {
      SCOPED_TRACE(figure.name);
      const auto* axis = qobject_cast<const QValueAxis*>(figure.chart->axes(Qt::Vertical).value(0));
      ASSERT_NE(axis, nullptr);
      EXPECT_EQ(axis->min(), 0.0);
      EXPECT_EQ(axis->max(), 1.0);
    }
  }
  {
    SCOPED_TRACE("tracking");
    const auto csv = Csv(Lab() / "tracking_summary.csv");
    const auto figures = Build("tracking");
    const QChart& chart = ChartOf(figures, "tracking-tradeoff");
    const QXYSeries* window = Series(chart, "sliding window of 50, 100, 200, 400 samples");
    ASSERT_NE(window, nullptr);
    const std::vector<double> median = Where(csv, "median_samples", "estimator", "window");
    const std::vector<double> var_a = Where(csv, "mean_var_a", "estimator", "window");
    const std::vector<double> var_b = Where(csv, "mean_var_b", "estimator", "window");
    ASSERT_EQ(window->points().size(), 4);
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(window->points()[qsizetype(i)].x(), median[i]);
      EXPECT_EQ(window->points()[qsizetype(i)].y(), var_a[i] + var_b[i]);
    }
    // Each point is labelled with its setting, a window length or a forgetting factor.
    EXPECT_EQ(PointLabels(*window), QStringList({"50 samples", "100 samples", "200 samples", "400 samples"}));
    for (const QAbstractSeries* series : chart.series()) {
      if (series->name().startsWith("forgetting factor")) {
        EXPECT_TRUE(PointLabels(*series).value(0).startsWith("λ = ")) << PointLabels(*series).join(",").toStdString();
      }
    }
  }
}

// A summary that holds a cell that is not a number leaves out its figures
// with one line naming the file; a missing one too; the others are drawn and
// saved.
TEST_F(LabFiguresTest, BadSummaryLeavesOutOnlyItsFigures) {
  sysid::testing::TempDir dir;
  for (const char* name : {"bias_summary.csv", "bias_settings.txt", "convergence_summary.csv",
                           "convergence_settings.txt"}) {
    fs::copy_file(Lab() / name, dir.path() / name);
  }
  {
    std::ofstream out(dir.path() / "convergence_summary.csv", std::ios::app);
    out << "400,ls,0.1x,0.05,0.1,0.01,0\n";
  }
  const ProgramFigures convergence = BuildLabFigures("convergence", dir.path());
  EXPECT_TRUE(convergence.figures.empty());
  ASSERT_EQ(convergence.problems.size(), 1u);
  EXPECT_NE(convergence.problems[0].find("convergence_summary.csv: \"0.1x\""), std::string::npos)
      << convergence.problems[0];
  const ProgramFigures order = BuildLabFigures("order", dir.path());
  ASSERT_EQ(order.problems.size(), 1u);
  EXPECT_NE(order.problems[0].find("order_summary.csv: missing"), std::string::npos);

  const ProgramFigures bias = BuildLabFigures("bias", dir.path());
  EXPECT_TRUE(bias.problems.empty());
  ASSERT_EQ(bias.figures.size(), 4u);
  const auto paths = SaveFigure(bias.figures[0], dir.path());
  EXPECT_EQ(paths[0].filename(), "bias-a1.png");
  const QImage image(QString::fromStdString(paths[0].string()));
  EXPECT_EQ(image.size(), kFigureSize);
}

// Qt draws a rotated text without its combining marks: the hat of θ̂ in a
// vertical axis title is drawn all the same, in the PNG and in the SVG, and
// the chart is left as it was.
TEST_F(LabFiguresTest, AHatInAVerticalAxisTitleIsDrawn) {
  const sysid::testing::TempDir out;
  // The dark pixels of the strip left of the plot area, where the axis title is.
  const auto title_ink = [&](const QString& title) {
    Figure figure{"hat", "a hat", NewChart("hat")};
    AddLine(*figure.chart, "line", {{0, 0}, {1, 1}}, ParameterColor(0), LineRole::kEstimate);
    SetValueAxes(*figure.chart, "x", title);
    const auto paths = SaveFigure(figure, out.path());
    EXPECT_NE(figure.chart->axes(Qt::Vertical).value(0)->titleBrush().color().alpha(), 0);
    EXPECT_NE(sysid::testing::ReadFile(paths[1]).find("<path"), std::string::npos);
    const QImage image(QString::fromStdString(paths[0].string()));
    std::vector<QPoint> dark;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < 45; ++x) {
        if (qGray(image.pixel(x, y)) < 160) dark.push_back({x, y});
      }
    }
    return dark;
  };
  // The title reads upwards: the letters' tops face left, and the hats lie
  // left of them.
  const std::vector<QPoint> plain = title_ink("θθθθ θθθθ");
  ASSERT_FALSE(plain.empty());
  int tops = 45;
  for (const QPoint& p : plain) tops = std::min(tops, p.x());
  int hats = 0;
  for (const QPoint& p : title_ink("θ\u0302θ\u0302θ\u0302θ\u0302 θ\u0302θ\u0302θ\u0302θ\u0302")) hats += p.x() < tops;
  EXPECT_GE(hats, 8 * 3);
}

TEST(FigurePieces, ImpulseResponseOfTheMultiStepPlant) {
  // y + 0.9 y(k-1) + 0.15 y(k-2) + 0.02 y(k-3) = 0.7 u(k-1) - 1.5 u(k-2)
  const std::vector<double> g = MultiStepImpulseResponse(
      {fenoval::kPlantTruth.begin(), fenoval::kPlantTruth.end()}, 6);
  ASSERT_EQ(g.size(), 6u);
  EXPECT_EQ(g[0], 0.0);
  EXPECT_EQ(g[1], 0.0);
  EXPECT_EQ(g[2], 0.7);
  EXPECT_DOUBLE_EQ(g[3], -1.5 - 0.9 * 0.7);
  EXPECT_DOUBLE_EQ(g[4], -0.9 * g[3] - 0.15 * g[2]);
  EXPECT_DOUBLE_EQ(g[5], -0.9 * g[4] - 0.15 * g[3] - 0.02 * g[2]);
}

TEST(FigurePieces, AutocorrelationAndPhaseUnwrapping) {
  const std::vector<double> r = Autocorrelation({1, -1, 1, -1}, 2);
  EXPECT_EQ(r, (std::vector<double>{1.0, -0.75, 0.5}));
  EXPECT_EQ(Autocorrelation({0, 0, 0}, 1), (std::vector<double>{0.0, 0.0}));
  EXPECT_EQ(UnwrapDegrees({170, -170, -10, 170}), (std::vector<double>{170, 190, 350, 170}));
  const TransferFunction first_order{{1}, {1, 1}, false, 1.0};
  EXPECT_NEAR(std::abs(FrequencyResponse(first_order, 1.0)), std::sqrt(0.5), 1e-15);
  const TransferFunction discrete{{1, 1}, {2, 0}, true, 2.0};
  EXPECT_NEAR(std::abs(FrequencyResponse(discrete, 0.0)), 1.0, 1e-15);
}

}  // namespace
}  // namespace sysid::figures
