#include "report.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "dumarel_judgement.h"
#include "report_html.h"
#include "judgements.h"
#include "report_testing.h"
#include "testing/file_size_limit.h"
#include "testing/temp_dir.h"

namespace sysid::report {
namespace {

using sysid::testing::ReadFile;
using sysid::testing::ShellQuoted;
using sysid::testing::TempDir;
using testing::RunDemo;
using testing::Shell;

// report.html read back as XML: what the checks need of it.
struct ParsedPage {
  std::string error;  // empty when the page is well-formed
  std::set<std::string> ids;
  std::vector<std::string> links;   // href of every <a>
  std::vector<std::string> images;  // src of every <img>
  std::map<std::string, std::vector<std::string>> section_images;  // in the order of the page
  std::map<std::string, std::string> row_status, row_error, row_text;
  std::map<std::string, std::string> section_status, section_text;
  // Per sysid-lab experiment: the data-value and the shown text of every cell
  // of its summary table, row by row.
  std::map<std::string, std::vector<std::vector<std::string>>> lab_values, lab_shown;
};

ParsedPage ParsePage(const std::string& html) {
  ParsedPage page;
  QXmlStreamReader xml(QByteArray::fromStdString(html));
  std::string row, experiment;
  std::vector<std::string> sections;  // the sections the reader is in, outermost first
  bool new_row = false, in_cell = false;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      const auto attributes = xml.attributes();
      const std::string id = attributes.value("id").toString().toStdString();
      if (!id.empty()) page.ids.insert(id);
      const auto name = xml.name();
      if (name == u"a") page.links.push_back(attributes.value("href").toString().toStdString());
      if (name == u"img") {
        page.images.push_back(attributes.value("src").toString().toStdString());
        if (!sections.empty()) page.section_images[sections.back()].push_back(page.images.back());
      }
      if (name == u"tr" && id.rfind("row-", 0) == 0) {
        row = id.substr(4);
        page.row_status[row] = attributes.value("data-status").toString().toStdString();
      }
      if (name == u"td" && !row.empty() && attributes.hasAttribute("data-error")) {
        page.row_error[row] = attributes.value("data-error").toString().toStdString();
      }
      if (name == u"section") {
        sections.push_back(id);
        page.section_status[id] = attributes.value("data-status").toString().toStdString();
      }
      if (name == u"table" && attributes.hasAttribute("data-experiment")) {
        experiment = attributes.value("data-experiment").toString().toStdString();
      }
      if (name == u"tr") new_row = true;
      if (!experiment.empty() && name == u"td") {
        if (new_row) {
          page.lab_values[experiment].emplace_back();
          page.lab_shown[experiment].emplace_back();
          new_row = false;
        }
        page.lab_values[experiment].back().push_back(attributes.value("data-value").toString().toStdString());
        page.lab_shown[experiment].back().emplace_back();
        in_cell = true;
      }
    } else if (xml.isEndElement()) {
      if (xml.name() == u"tr") row.clear();
      if (xml.name() == u"section") sections.pop_back();
      if (xml.name() == u"table") experiment.clear();
      if (xml.name() == u"td") in_cell = false;
    } else if (xml.isCharacters()) {
      const std::string text = xml.text().toString().toStdString();
      if (in_cell) page.lab_shown[experiment].back().back() += text;
      if (!row.empty()) page.row_text[row] += text;
      for (const std::string& section : sections) page.section_text[section] += text;
    }
  }
  if (xml.hasError()) page.error = xml.errorString().toStdString();
  return page;
}

// A relative link's target in `folder`: the percent-encoded bytes decoded.
std::filesystem::path Target(const std::filesystem::path& folder, const std::string& link) {
  const std::string file = link.substr(0, link.find('#'));
  return folder / QByteArray::fromPercentEncoding(QByteArray::fromStdString(file)).toStdString();
}

std::string Lower(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return text;
}

TEST(RelativeLink, EncodesEveryByteOfTheNameButTheSlash) {
  EXPECT_EQ(RelativeLink("Dumarel/\xB5\xDD.txt"), "Dumarel/%B5%DD.txt");  // a GBK name
  EXPECT_EQ(RelativeLink("Lumisk/a b#1.txt"), "Lumisk/a%20b%231.txt");
}

// Whatever a file holds is text on the page, never markup.
TEST(ReportPage, EscapesEveryTextTakenFromAFile) {
  DemoReport report;
  report.folder = "/tmp/<demo>";
  ProgramReport program;
  program.name = "Dumarel";
  program.runs.push_back({"dumarel --x '<b>'", 0, 0.5, "demo-run-1.log", "demo-run-1.input",
                          "</pre><script>alert(1)</script>&\x01", "<typed> & </span>"});
  program.tables.push_back({"caption <i>", "t", "e", "|e|", {{"a<1>", 0.6, "0.5&", 0.5, 0.1}}, "note & <u>"});
  program.files.push_back({"a&b.txt", "<a&b>.txt", true, 3});
  report.programs.push_back(program);
  const std::string html = ReportPage(report);
  const ParsedPage page = ParsePage(html);
  EXPECT_EQ(page.error, "");
  for (const char* raw : {"<script", "<b>", "<i>", "<u>", "<a&b>", "<demo>", "\x01", "<typed>"}) {
    EXPECT_EQ(html.find(raw), std::string::npos) << raw;
  }
  EXPECT_NE(page.section_text.at("dumarel").find("</pre><script>alert(1)</script>&"), std::string::npos);
  EXPECT_NE(page.section_text.at("dumarel").find("<a&b>.txt"), std::string::npos);
  EXPECT_NE(page.section_text.at("dumarel").find("<typed> & </span>"), std::string::npos);
  EXPECT_NE(std::find(page.links.begin(), page.links.end(), "Dumarel/a%26b.txt"), page.links.end());
}

// The page replaces the old one only once it is written whole: a write that
// fails (here at a file size limit, as on a full disk) leaves the old page
// and no temporary file beside it.
TEST(ReportPage, AFailedWriteLeavesTheLastGoodPage) {
  const TempDir dir;
  const std::filesystem::path page = dir / "report.html";
  DemoReport report;
  report.folder = dir.path();
  ASSERT_TRUE(WriteReportPage(report, page));
  EXPECT_EQ(ReadFile(page), ReportPage(report));
  sysid::testing::WriteFile(page, "the last good page");
  ProgramReport program;
  program.name = "Dumarel";
  program.runs.push_back({"dumarel", 0, 0.5, "demo-run-1.log", "", std::string(100000, 'x'), ""});
  report.programs.push_back(program);
  {
    const sysid::results::testing::FileSizeLimit limit(4096);
    EXPECT_FALSE(WriteReportPage(report, page));
  }
  EXPECT_EQ(ReadFile(page), "the last good page");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  EXPECT_FALSE(WriteReportPage(report, dir / "no folder" / "report.html"));
}

// The demonstration of this test run in GBK (the CTest fixture demo_GBK):
// the harder case for the decoding and for the links to Chinese file names.
// Read only; a test that changes it works on a copy.
class DemoPage : public ::testing::Test {
 protected:
  static inline const std::filesystem::path folder_ = SYSID_TEST_DEMO_GBK;
};

TEST_F(DemoPage, EveryLinkAndImageOfThePageIsThere) {
  ASSERT_TRUE(std::filesystem::is_regular_file(folder_ / "report.html")) << folder_;
  const ParsedPage page = ParsePage(ReadFile(folder_ / "report.html"));
  ASSERT_EQ(page.error, "");
  ASSERT_FALSE(page.links.empty());
  for (const std::string& link : page.links) {
    SCOPED_TRACE(link);
    EXPECT_EQ(link.find("://"), std::string::npos) << "not relative";
    EXPECT_NE(link.front(), '/') << "not relative";
    if (link.front() == '#') {
      EXPECT_TRUE(page.ids.count(link.substr(1)));
    } else {
      EXPECT_TRUE(std::filesystem::is_regular_file(Target(folder_, link)));
    }
  }
  // Korvane's and Lumisk's own pictures at least.
  if (SYSID_REPORT_DIALOGS) {
    EXPECT_GE(page.images.size(), 2u);
  }
  for (const std::string& image : page.images) {
    SCOPED_TRACE(image);
    const QImage picture(QString::fromStdString(Target(folder_, image).string()));
    EXPECT_FALSE(picture.isNull()) << "does not decode";
  }
}

TEST_F(DemoPage, EveryProgramHasItsRowAndItsSection) {
  ASSERT_TRUE(std::filesystem::is_regular_file(folder_ / "report.html")) << folder_;
  const ParsedPage page = ParsePage(ReadFile(folder_ / "report.html"));
  ASSERT_EQ(page.error, "");
  for (const std::string& name : ProgramNames()) {
    SCOPED_TRACE(name);
    const std::string id = Lower(name);
    EXPECT_EQ(page.row_status.at(id), testing::ExpectedStatus(name));
    EXPECT_EQ(page.section_status.at(id), testing::ExpectedStatus(name));
    EXPECT_NE(page.row_text.at(id).find(name), std::string::npos);
  }
  // The console output, decoded from GBK: Dumarel prints "误差:", Fenoval
  // "误差平方和:", Lumisk its panes' headings.
  EXPECT_NE(page.section_text.at("dumarel").find("误差:"), std::string::npos);
  EXPECT_NE(page.section_text.at("fenoval").find("误差平方和:"), std::string::npos);
  // ... and the commands as they ran.
  EXPECT_NE(page.section_text.at("isvarde").find("$ isvarde < demo-run-1.input"), std::string::npos);
  // ... with the answers typed into the dialogue, as the record keeps them.
  for (const char* name : {"Isvarde", "Jorvick"}) {
    const std::string answers = ReadFile(folder_ / name / "demo-run-1.input");
    ASSERT_FALSE(answers.empty()) << name;
    EXPECT_NE(page.section_text.at(Lower(name)).find(answers), std::string::npos) << name;
  }
  // The demonstration alone, without the laboratory: no such section.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "lab"));
  EXPECT_EQ(page.ids.count("laboratory"), 0u);
  EXPECT_EQ(page.section_text.count("laboratory"), 0u);
  if (SYSID_REPORT_DIALOGS) {
    EXPECT_NE(page.section_text.at("lumisk").find("辨识参数："), std::string::npos);
    EXPECT_NE(page.section_text.at("korvane").find("$ korvane --run --method pureaic"), std::string::npos);
  }
}

// A section's figures open with the judged models' compare plots, then
// their residuals, step responses and Bode diagrams; the program's own
// figures follow.
TEST_F(DemoPage, EachSectionShowsTheJudgedModelsFiguresFirst) {
  if (!SYSID_REPORT_DIALOGS) GTEST_SKIP() << "a build without the figure tool draws no figures";
  const ParsedPage page = ParsePage(ReadFile(folder_ / "report.html"));
  ASSERT_EQ(page.error, "");
  EXPECT_EQ(page.section_images.at("fenoval"),
            (std::vector<std::string>{"figures/fenoval-compare.png", "figures/fenoval-residuals.png",
                                      "figures/fenoval-step.png", "figures/fenoval-bode-magnitude.png",
                                      "figures/fenoval-bode-phase.png", "figures/fenoval-estimates.png",
                                      "figures/fenoval-impulse.png"}));
  const std::vector<std::string>& korvane = page.section_images.at("korvane");
  ASSERT_GE(korvane.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(korvane.begin(), korvane.begin() + 3),
            (std::vector<std::string>{"figures/korvane-aic-order-recursion-compare.png",
                                      "figures/korvane-f-test-compare.png", "figures/korvane-pure-aic-compare.png"}));
  const std::vector<std::string>& lumisk = page.section_images.at("lumisk");
  ASSERT_GE(lumisk.size(), 5u);
  EXPECT_EQ(lumisk[2], "figures/lumisk-model-one-residuals.png");
  EXPECT_EQ(lumisk[4], "figures/lumisk-residual-acf.png");
}

// What a section shows of its judged models, read back from the page.
struct ShownJudgement {
  std::map<std::string, int> equations;  // per data-model of a <math>: truth, estimate
  std::vector<std::map<std::string, std::string>> validations;  // the attributes of each block
  std::vector<std::string> fits, verdicts;                      // their sentences
  std::vector<double> standard_errors;                          // the ±2σ cells, in table order
  std::vector<std::string> within;                              // the "truth within 2σ" cells
  std::vector<std::string> conditions;                          // the items and the commands
};

std::map<std::string, ShownJudgement> ShownJudgements(const std::string& html) {
  std::map<std::string, ShownJudgement> shown;
  QXmlStreamReader xml(QByteArray::fromStdString(html));
  std::string section, reading;  // reading: the class of the text element being read
  bool conditions = false;       // inside a list of conditions
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      const auto attributes = xml.attributes();
      const auto value = [&](const char* name) { return attributes.value(name).toString().toStdString(); };
      const std::string element = xml.name().toString().toStdString();
      const std::string cls = value("class");
      if (element == "section") section = value("id");
      ShownJudgement& s = shown[section];
      if (element == "math") ++s.equations[value("data-model")];
      if (element == "div" && cls == "validation") {
        std::map<std::string, std::string> block;
        for (const auto& attribute : attributes) {
          block[attribute.name().toString().toStdString()] = attribute.value().toString().toStdString();
        }
        s.validations.push_back(block);
      }
      if (cls == "number two-sigma") s.standard_errors.push_back(std::stod(value("data-standard-error")));
      if (cls == "within") s.within.push_back(value("data-within"));
      if (element == "ul") conditions = cls == "conditions";
      if (element == "p" && (cls == "fits" || cls == "verdict")) reading = cls;
      if ((element == "li" && conditions) || cls == "command conditions") reading = "li";
      if (reading == "fits") s.fits.emplace_back();
      if (reading == "verdict" && element == "p") s.verdicts.emplace_back();
      if (reading == "li" && element == "pre") s.conditions.emplace_back();
      if (reading == "li" && element == "li") s.conditions.emplace_back();
    } else if (xml.isEndElement()) {
      const auto element = xml.name();
      if (element == u"p" || element == u"li" || element == u"pre") reading.clear();
      if (element == u"ul") conditions = false;
    } else if (xml.isCharacters() && !reading.empty()) {
      ShownJudgement& s = shown[section];
      const std::string text = xml.text().toString().toStdString();
      (reading == "fits" ? s.fits : reading == "verdict" ? s.verdicts : s.conditions).back() += text;
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return shown;
}

std::string Exact(double value) { return StrFormat("%.17g", value); }

// Each estimating program's section holds the equations of its models, the
// conditions of the run, the fits and the residual verdict of each and the
// ±2σ of each estimate, and its numbers are the judgement's.
TEST_F(DemoPage, EachJudgedModelShowsItsEquationConditionsFitsVerdictAndTwoSigma) {
  ASSERT_TRUE(std::filesystem::is_regular_file(folder_ / "report.html")) << folder_;
  const auto shown = ShownJudgements(ReadFile(folder_ / "report.html"));
  int judged = 0;
  for (const std::string& name : ProgramNames()) {
    SCOPED_TRACE(name);
    const ShownJudgement& s = shown.at(Lower(name));
    if (!results::JudgesModels(name) || testing::ExpectedStatus(name) == "skipped") {
      EXPECT_TRUE(s.validations.empty() && s.equations.empty() && s.standard_errors.empty());
      continue;
    }
    ++judged;
    const results::ProgramJudgement judgement = results::JudgeProgram(folder_, name, Encoding::kGbk);
    ASSERT_EQ(judgement.failure, "");
    const std::size_t models = judgement.models.size();
    ASSERT_EQ(s.validations.size(), models);
    EXPECT_EQ(s.equations.at("truth"), static_cast<int>(models));
    EXPECT_EQ(s.equations.at("estimate"), static_cast<int>(models));
    EXPECT_GE(s.conditions.size(), models + 1);
    std::vector<double> standard_errors;
    for (std::size_t m = 0; m < models; ++m) {
      const ModelJudgement& j = judgement.models[m];
      const auto& block = s.validations[m];
      EXPECT_EQ(block.at("data-model"), j.model);
      EXPECT_EQ(block.at("data-fit-simulated"), Exact(j.fit_simulated));
      EXPECT_EQ(block.at("data-fit-predicted"), Exact(j.fit_predicted));
      EXPECT_EQ(block.at("data-true-fit-simulated"), Exact(j.true_fit_simulated));
      EXPECT_EQ(block.at("data-ljung-box-q"), Exact(j.ljung_box.statistic));
      EXPECT_EQ(block.at("data-ljung-box-dof"), std::to_string(j.ljung_box.degrees_of_freedom));
      EXPECT_EQ(block.at("data-ljung-box-p"), Exact(j.ljung_box.p_value));
      EXPECT_NE(s.fits[m].find(StrFormat("%.1f %%", j.fit_simulated)), std::string::npos) << s.fits[m];
      EXPECT_NE(s.verdicts[m].find(StrFormat("%d of %d lags", j.autocorrelation.outside, j.autocorrelation.tested)),
                std::string::npos)
          << s.verdicts[m];
      EXPECT_NE(s.verdicts[m].find(StrFormat("%d degrees of freedom", j.ljung_box.degrees_of_freedom)),
                std::string::npos);
      const bool condition_named = std::any_of(s.conditions.begin(), s.conditions.end(), [&](const std::string& c) {
        return c.find(StrFormat("%d samples", j.validation_length)) != std::string::npos &&
               c.find(StrFormat("seed %llu", static_cast<unsigned long long>(j.validation_seed))) != std::string::npos;
      });
      EXPECT_TRUE(condition_named);
      for (const ParameterJudgement& p : j.parameters) standard_errors.push_back(p.standard_error);
    }
    // Every estimate of the tables has its ±2σ: the judged models' standard
    // errors (Lumisk's tables list the parameters by letter, its judgement by lag).
    std::vector<double> cells = s.standard_errors;
    std::sort(cells.begin(), cells.end());
    std::sort(standard_errors.begin(), standard_errors.end());
    EXPECT_EQ(cells, standard_errors);
    EXPECT_EQ(s.within.size(), standard_errors.size());
  }
  EXPECT_EQ(judged, SYSID_REPORT_DIALOGS ? 9 : 7);
  // The conditions name the testsignal commands of the part, and Dumarel's
  // judgement is its own on the records of its folder.
  const ShownJudgement& dumarel = shown.at("dumarel");
  EXPECT_TRUE(std::any_of(dumarel.conditions.begin(), dumarel.conditions.end(), [](const std::string& c) {
    return c.find("testsignal noise whitenoise.txt --length 1000 --variance 0.1") != std::string::npos;
  }));
  ::setenv("SYSID_ENCODING", "GBK", 1);
  const ModelJudgement own = dumarel::Judge(dumarel::RecordsIn(folder_ / "Dumarel"));
  ::unsetenv("SYSID_ENCODING");
  EXPECT_EQ(dumarel.validations.at(0).at("data-fit-simulated"), Exact(own.fit_simulated));
  EXPECT_EQ(dumarel.standard_errors, (std::vector<double>{own.parameters[0].standard_error,
                                                          own.parameters[1].standard_error}));
}

// The largest error of the last line of a result file of two numbers against (a, b).
double LastLineError(const std::filesystem::path& file, double a, double b) {
  std::istringstream lines(ReadFile(file));
  std::string line, last;
  while (std::getline(lines, line)) {
    if (line.find_first_not_of(" \t") != std::string::npos) last = line;
  }
  std::istringstream numbers(last);
  double x = 0, y = 0;
  numbers >> x >> y;
  return std::max(std::fabs(x - a), std::fabs(y - b));
}

TEST_F(DemoPage, TheSummaryErrorsAreThoseOfTheResultFiles) {
  ASSERT_TRUE(std::filesystem::is_regular_file(folder_ / "report.html")) << folder_;
  const ParsedPage page = ParsePage(ReadFile(folder_ / "report.html"));
  ASSERT_EQ(page.error, "");
  // Two read here by hand: Dumarel's last estimates against the plant after
  // the switch, Brevane's last window step against its own tdata.txt.
  EXPECT_EQ(std::stod(page.row_error.at("dumarel")),
            LastLineError(folder_ / "Dumarel" / "\xB5\xDD\xCD\xC6\xBD\xE1\xB9\xFB.txt", 0.6, 0.3));
  EXPECT_EQ(std::stod(page.row_error.at("brevane")), LastLineError(folder_ / "Brevane" / "mdata.txt", 0.6, 0.3));
  // Every row: the largest error of the tables of its section.
  const DemoReport report = CollectDemo(folder_);
  for (const ProgramReport& program : report.programs) {
    SCOPED_TRACE(program.name);
    if (!program.skipped.empty()) continue;
    ASSERT_TRUE(program.LargestError().has_value());
    EXPECT_EQ(std::stod(page.row_error.at(program.Anchor())), *program.LargestError());
    EXPECT_FALSE(program.tables.empty());
  }
  // The transforms check out exactly on these coefficients.
  EXPECT_EQ(std::stod(page.row_error.at("isvarde")), 0.0);
  EXPECT_EQ(std::stod(page.row_error.at("jorvick")), 0.0);
}

TEST_F(DemoPage, AMissingResultFileFailsThatProgramOnly) {
  ASSERT_TRUE(std::filesystem::is_regular_file(folder_ / "report.html")) << folder_;
  const TempDir copy;
  std::filesystem::copy(folder_, copy.path() / "demo", std::filesystem::copy_options::recursive);
  const auto folder = copy.path() / "demo";
  std::filesystem::remove(folder / "report.html");
  ASSERT_TRUE(std::filesystem::remove(folder / "Elvaris" / "result.txt"));

  EXPECT_EQ(Shell(ShellQuoted(SYSID_REPORT_EXE) + " " + ShellQuoted(folder) + " 2>/dev/null"), 1);
  const ParsedPage page = ParsePage(ReadFile(folder / "report.html"));
  ASSERT_EQ(page.error, "");
  EXPECT_EQ(page.section_status.at("elvaris"), "failed");
  EXPECT_EQ(page.row_status.at("elvaris"), "failed");
  EXPECT_NE(page.section_text.at("elvaris").find("the result file result.txt is missing"), std::string::npos);
  EXPECT_NE(page.row_text.at("elvaris").find("failed: the result file result.txt is missing"),
            std::string::npos);
  for (const std::string& name : ProgramNames()) {
    if (name != "Elvaris") {
      EXPECT_EQ(page.section_status.at(Lower(name)), testing::ExpectedStatus(name)) << name;
    }
  }
  EXPECT_EQ(Shell(ShellQuoted(SYSID_REPORT_EXE) + " --line " + ShellQuoted(folder) + " Elvaris >/dev/null"), 1);
  EXPECT_EQ(Shell(ShellQuoted(SYSID_REPORT_EXE) + " --line " + ShellQuoted(folder) + " Garvent >/dev/null"), 0);
  EXPECT_EQ(Shell(ShellQuoted(SYSID_REPORT_EXE) + " --line " + ShellQuoted(folder) + " Garvent --line " + ShellQuoted(folder) +
                  " Elvaris >/dev/null 2>&1"),
            2);
}

// A part that the build does not hold (the dialog programs without the GUI)
// is skipped: said so, and no failure.
TEST_F(DemoPage, APartTheBuildDoesNotHoldIsSkippedNotFailed) {
  ASSERT_TRUE(std::filesystem::is_regular_file(folder_ / "report.html")) << folder_;
  if (!SYSID_REPORT_DIALOGS) GTEST_SKIP() << "this build skips Korvane and Lumisk itself";
  const TempDir copy;
  const auto folder = copy.path() / "demo";
  std::filesystem::copy(folder_, folder, std::filesystem::copy_options::recursive);
  std::filesystem::remove_all(folder / "Korvane");
  std::string parts = ReadFile(folder / "demo-parts.tsv");
  const auto at = parts.find("Korvane\t");
  ASSERT_NE(at, std::string::npos);
  parts.replace(at, parts.find('\n', at) - at, "Korvane\tskipped\t0\tGBK\tno dialog programs here");
  sysid::testing::WriteFile(folder / "demo-parts.tsv", parts);

  EXPECT_EQ(Shell(ShellQuoted(SYSID_REPORT_EXE) + " " + ShellQuoted(folder)), 0);
  const ParsedPage page = ParsePage(ReadFile(folder / "report.html"));
  ASSERT_EQ(page.error, "");
  EXPECT_EQ(page.section_status.at("korvane"), "skipped");
  EXPECT_EQ(page.row_status.at("korvane"), "skipped");
  EXPECT_NE(page.row_text.at("korvane").find("no dialog programs here"), std::string::npos);
  EXPECT_EQ(page.section_status.at("lumisk"), "ok");
}

// A build in which two programs fail, one by its exit status and one by
// leaving out a result file: the demonstration carries on, writes the report
// with those programs failed and the reason in their rows, and exits
// non-zero.
TEST(Demonstration, AFailingProgramFailsTheDemonstrationButNotTheReport) {
  const struct {
    const char* program;
    const char* executable;
    const char* script;   // the script that stands in for it
    const char* reason;   // in the console line, the row and the section
    const char* printed;  // in the section: what it printed
    const char* next;     // the part after it, which still ran
  } cases[] = {
      {"Elvaris", "elvaris", "#!/bin/sh\necho 'no estimates today' >&2\nexit 3\n",
       "failed: \"elvaris\" exited with status 3", "no estimates today", "corvath"},
      {"Fenoval", "fenoval", "#!/bin/sh\necho 'all fine' >h1.txt\necho 'done'\n",
       "failed: the result file fenoval.txt is missing", "done", "hollane"},
  };
  const TempDir dir;
  const std::filesystem::path build = dir / "build", real = SYSID_BUILD_DIR;
  // The build: every program linked from the real one but the stand-ins.
  std::filesystem::create_directories(build);
  if (std::filesystem::exists(real / "suite-options.txt")) {
    std::filesystem::copy_file(real / "suite-options.txt", build / "suite-options.txt");
  }
  for (const char* area : {"programs", "gui", "tools"}) {
    if (!std::filesystem::is_directory(real / area)) continue;  // gui/ only with the dialog programs
    for (const auto& entry : std::filesystem::recursive_directory_iterator(real / area)) {
      if (!entry.is_regular_file() || (entry.status().permissions() & std::filesystem::perms::owner_exec) ==
                                          std::filesystem::perms::none) {
        continue;
      }
      const auto link = build / std::filesystem::relative(entry.path(), real);
      std::filesystem::create_directories(link.parent_path());
      const auto stand_in = std::find_if(std::begin(cases), std::end(cases),
                                         [&](const auto& c) { return link.filename() == c.executable; });
      if (stand_in != std::end(cases)) {
        sysid::testing::WriteFile(link, stand_in->script);
        std::filesystem::permissions(link, std::filesystem::perms::owner_all);
      } else {
        std::filesystem::create_symlink(entry.path(), link);
      }
    }
  }
  const auto folder = dir / "demo";
  EXPECT_EQ(RunDemo(build, folder, "UTF-8"), 1);
  const std::string console = ReadFile(folder.string() + ".console");
  // The console ends with the page's path.
  const std::string last = "Report: " + (folder / "report.html").string() + "\n";
  ASSERT_GE(console.size(), last.size());
  EXPECT_EQ(console.substr(console.size() - last.size()), last) << console;
  const ParsedPage page = ParsePage(ReadFile(folder / "report.html"));
  ASSERT_EQ(page.error, "");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    const std::string id = Lower(c.program);
    EXPECT_NE(console.find(std::string(c.program) + "  " + c.reason), std::string::npos) << console;
    EXPECT_EQ(page.section_status.at(id), "failed");
    EXPECT_EQ(page.row_status.at(id), "failed");
    EXPECT_NE(page.row_text.at(id).find(c.reason), std::string::npos);
    EXPECT_NE(page.section_text.at(id).find(c.printed), std::string::npos);
    EXPECT_EQ(page.section_status.at(c.next), "ok");  // the part after it ran
  }
}

// A folder with a laboratory: tracking complete with a figure, bias without
// its summary, order not run at all, convergence with a summary row short of
// a field.
class LabPage : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto lab = dir_.path() / "lab";
    std::filesystem::create_directories(lab / "figures");
    sysid::testing::WriteFile(lab / "tracking_runs.csv", "run,seed,estimator\n0,1,rls\n");
    sysid::testing::WriteFile(lab / "tracking_summary.csv",
                              "estimator,setting,median_samples,mean_var_a\n"
                              "rls,0.98999999999999999,41,1.2345678901234567e-05\n"
                              "\"<b>window</b>\",200,nan,3\n");
    sysid::testing::WriteFile(lab / "tracking_settings.txt",
                              "sysid-lab tracking --runs 4 --seed 1 --samples 900\nseeds 1 .. 4\n");
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    ASSERT_TRUE(picture.save(QString::fromStdString((lab / "figures" / "tracking-settle.png").string())));
    sysid::testing::WriteFile(lab / "figures" / "tracking-settle.svg", "<svg/>");
    ASSERT_TRUE(picture.save(QString::fromStdString((lab / "figures" / "bias-means.png").string())));
    sysid::testing::WriteFile(lab / "bias_runs.csv", "run\n0\n");
    sysid::testing::WriteFile(lab / "bias_settings.txt", "sysid-lab bias --runs 2\nseeds 1 .. 2\n");
    sysid::testing::WriteFile(lab / "convergence_runs.csv", "run\n0\n");
    sysid::testing::WriteFile(lab / "convergence_summary.csv", "samples,rms\n100,0.1\n1000\n");
    sysid::testing::WriteFile(lab / "convergence_settings.txt", "sysid-lab convergence --runs 2\n");
  }

  TempDir dir_;
};

TEST_F(LabPage, ShowsEachExperimentsSummarySettingsFiguresAndFiles) {
  const DemoReport report = CollectDemo(dir_.path());
  ASSERT_TRUE(report.lab.has_value());
  const std::string html = ReportPage(report);
  const ParsedPage page = ParsePage(html);
  ASSERT_EQ(page.error, "");
  EXPECT_TRUE(page.ids.count("laboratory"));
  for (const std::string& name : LabExperimentNames()) EXPECT_TRUE(page.ids.count("lab-" + name)) << name;

  // tracking: the summary's cells as the file writes them, shown shorter
  // where they are long numbers, a text cell escaped.
  EXPECT_EQ(page.section_status.at("lab-tracking"), "ok");
  EXPECT_EQ(page.row_status.at("lab-tracking"), "ok");
  const std::vector<std::vector<std::string>> values = {
      {"rls", "0.98999999999999999", "41", "1.2345678901234567e-05"}, {"<b>window</b>", "200", "nan", "3"}};
  EXPECT_EQ(page.lab_values.at("tracking"), values);
  const std::vector<std::vector<std::string>> shown = {{"rls", "0.99", "41", "1.23457e-05"},
                                                       {"<b>window</b>", "200", "nan", "3"}};
  EXPECT_EQ(page.lab_shown.at("tracking"), shown);
  EXPECT_EQ(html.find("<b>window"), std::string::npos);
  const std::string& tracking = page.section_text.at("lab-tracking");
  EXPECT_NE(tracking.find("$ sysid-lab tracking --runs 4 --seed 1 --samples 900\n# seeds 1 .. 4"),
            std::string::npos) << tracking;
  // Its figure and its files, each there; no other experiment's figure.
  const std::vector<std::string> wanted = {"lab/figures/tracking-settle.png", "lab/tracking_runs.csv",
                                           "lab/tracking_summary.csv", "lab/tracking_settings.txt"};
  for (const std::string& target : wanted) {
    const bool image = target.find(".png") != std::string::npos;
    const auto& list = image ? page.images : page.links;
    EXPECT_NE(std::find(list.begin(), list.end(), target), list.end()) << target;
    EXPECT_TRUE(std::filesystem::is_regular_file(Target(dir_.path(), target))) << target;
  }
  EXPECT_EQ(std::count(page.images.begin(), page.images.end(), "lab/figures/bias-means.png"), 1);
  for (const std::string& image : page.images) {
    EXPECT_FALSE(QImage(QString::fromStdString(Target(dir_.path(), image).string())).isNull()) << image;
  }

  // bias: failed for the missing summary, with the rest still shown; order
  // did not run; convergence's short row fails it. The report as a whole fails.
  EXPECT_EQ(page.section_status.at("lab-bias"), "failed");
  EXPECT_NE(page.row_text.at("lab-bias").find("lab/bias_summary.csv is missing"), std::string::npos);
  EXPECT_NE(page.section_text.at("lab-bias").find("$ sysid-lab bias --runs 2"), std::string::npos);
  EXPECT_EQ(page.section_status.at("lab-order"), "not run");
  EXPECT_EQ(page.section_status.at("lab-convergence"), "failed");
  EXPECT_NE(page.row_text.at("lab-convergence").find("row 2 holds 1 fields, the header 2"), std::string::npos);
  // Each section says how to read what it shows, whether it ran or not: the
  // robust figures beside the means, and the two findings on the order.
  for (const char* section : {"lab-bias", "lab-convergence"}) {
    EXPECT_NE(page.section_text.at(section).find("beyond_5_spreads, the runs farther than five robust spreads"),
              std::string::npos) << section;
  }
  EXPECT_NE(page.section_text.at("lab-order").find("the first local minimum of AIC(n)"), std::string::npos);
  EXPECT_NE(page.section_text.at("lab-order").find("only at the pairs (na, nb) up to order 5"),
            std::string::npos);
  EXPECT_FALSE(report.ok());
}

TEST_F(LabPage, AnExperimentWithoutFilesDidNotRunAndNoLabFolderMeansNoLaboratory) {
  std::filesystem::remove_all(dir_.path() / "lab");
  EXPECT_FALSE(CollectDemo(dir_.path()).lab.has_value());
  std::filesystem::create_directories(dir_.path() / "lab");
  const auto lab = CollectLab(dir_.path());
  ASSERT_TRUE(lab.has_value());
  for (const LabExperiment& e : *lab) {
    EXPECT_TRUE(e.ok()) << e.name << ": " << e.failure;
    EXPECT_FALSE(e.ran) << e.name;
  }
}

}  // namespace
}  // namespace sysid::report
