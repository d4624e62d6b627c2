#include "report.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QXmlStreamReader>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "report_html.h"
#include "report_testing.h"
#include "testing/temp_dir.h"

namespace sysid::report {
namespace {

using sysid::testing::ReadFile;
using sysid::testing::TempDir;
using testing::Quoted;
using testing::RunDemo;
using testing::Shell;

// report.html read back as XML: what the checks need of it.
struct ParsedPage {
  std::string error;  // empty when the page is well-formed
  std::set<std::string> ids;
  std::vector<std::string> links;   // href of every <a>
  std::vector<std::string> images;  // src of every <img>
  std::map<std::string, std::string> row_status, row_error, row_text;
  std::map<std::string, std::string> section_status, section_text;
};

ParsedPage ParsePage(const std::string& html) {
  ParsedPage page;
  QXmlStreamReader xml(QByteArray::fromStdString(html));
  std::string row, section;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      const auto attributes = xml.attributes();
      const std::string id = attributes.value("id").toString().toStdString();
      if (!id.empty()) page.ids.insert(id);
      const auto name = xml.name();
      if (name == u"a") page.links.push_back(attributes.value("href").toString().toStdString());
      if (name == u"img") page.images.push_back(attributes.value("src").toString().toStdString());
      if (name == u"tr" && id.rfind("row-", 0) == 0) {
        row = id.substr(4);
        page.row_status[row] = attributes.value("data-status").toString().toStdString();
      }
      if (name == u"td" && !row.empty() && attributes.hasAttribute("data-error")) {
        page.row_error[row] = attributes.value("data-error").toString().toStdString();
      }
      if (name == u"section") {
        section = id;
        page.section_status[section] = attributes.value("data-status").toString().toStdString();
      }
    } else if (xml.isEndElement()) {
      if (xml.name() == u"tr") row.clear();
      if (xml.name() == u"section") section.clear();
    } else if (xml.isCharacters()) {
      if (!row.empty()) page.row_text[row] += xml.text().toString().toStdString();
      if (!section.empty()) page.section_text[section] += xml.text().toString().toStdString();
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

TEST(DecodeText, TurnsEitherEncodingIntoUtf8) {
  const struct {
    std::string text;
    Encoding encoding;
    std::string utf8;
  } cases[] = {
      {"\xCE\xF3\xB2\xEE:", Encoding::kGbk, "误差:"},       // Dumarel's "误差:" in GBK
      {"a\xFF" "b", Encoding::kGbk, "a\xEF\xBF\xBD" "b"},    // no GBK character starts with 0xFF
      {"误差:", Encoding::kUtf8, "误差:"},
      {"a\xC3", Encoding::kUtf8, "a\xEF\xBF\xBD"},           // a sequence cut short
      {"", Encoding::kGbk, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DecodeText(c.text, c.encoding), c.utf8);
  }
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
  program.runs.push_back({"dumarel --x '<b>'", 0, 0.5, "demo-run-1.log", "", "</pre><script>alert(1)</script>&\x01"});
  program.tables.push_back({"caption <i>", "t", "e", "|e|", {{"a<1>", 0.6, "0.5&", 0.5, 0.1}}, "note & <u>"});
  program.files.push_back({"a&b.txt", "<a&b>.txt", true, 3});
  report.programs.push_back(program);
  const std::string html = ReportPage(report);
  const ParsedPage page = ParsePage(html);
  EXPECT_EQ(page.error, "");
  for (const char* raw : {"<script", "<b>", "<i>", "<u>", "<a&b>", "<demo>", "\x01"}) {
    EXPECT_EQ(html.find(raw), std::string::npos) << raw;
  }
  EXPECT_NE(page.section_text.at("dumarel").find("</pre><script>alert(1)</script>&"), std::string::npos);
  EXPECT_NE(page.section_text.at("dumarel").find("<a&b>.txt"), std::string::npos);
  EXPECT_NE(std::find(page.links.begin(), page.links.end(), "Dumarel/a%26b.txt"), page.links.end());
}

// One demonstration for the tests of the page, in GBK: the harder case for
// the decoding and for the links to Chinese file names.
class DemoPage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    folder_ = dir_->path() / "demo";
    status_ = RunDemo(SYSID_BUILD_DIR, folder_, "GBK");
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  static TempDir* dir_;
  static std::filesystem::path folder_;
  static int status_;
};
TempDir* DemoPage::dir_ = nullptr;
std::filesystem::path DemoPage::folder_;
int DemoPage::status_ = -1;

TEST_F(DemoPage, EveryLinkAndImageOfThePageIsThere) {
  ASSERT_EQ(status_, 0) << ReadFile(folder_.string() + ".console");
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
  ASSERT_EQ(status_, 0) << ReadFile(folder_.string() + ".console");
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
  if (SYSID_REPORT_DIALOGS) {
    EXPECT_NE(page.section_text.at("lumisk").find("辨识参数："), std::string::npos);
    EXPECT_NE(page.section_text.at("korvane").find("$ korvane --run --method pureaic"), std::string::npos);
  }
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
  ASSERT_EQ(status_, 0) << ReadFile(folder_.string() + ".console");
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
  ASSERT_EQ(status_, 0) << ReadFile(folder_.string() + ".console");
  const TempDir copy;
  std::filesystem::copy(folder_, copy.path() / "demo", std::filesystem::copy_options::recursive);
  const auto folder = copy.path() / "demo";
  std::filesystem::remove(folder / "report.html");
  ASSERT_TRUE(std::filesystem::remove(folder / "Elvaris" / "result.txt"));

  EXPECT_EQ(Shell(Quoted(SYSID_REPORT_EXE) + " " + Quoted(folder) + " 2>/dev/null"), 1);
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
  EXPECT_EQ(Shell(Quoted(SYSID_REPORT_EXE) + " --line " + Quoted(folder) + " Elvaris >/dev/null"), 1);
  EXPECT_EQ(Shell(Quoted(SYSID_REPORT_EXE) + " --line " + Quoted(folder) + " Garvent >/dev/null"), 0);
}

// A part that the build does not hold (the dialog programs without the GUI)
// is skipped: said so, and no failure.
TEST_F(DemoPage, APartTheBuildDoesNotHoldIsSkippedNotFailed) {
  ASSERT_EQ(status_, 0) << ReadFile(folder_.string() + ".console");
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

  EXPECT_EQ(Shell(Quoted(SYSID_REPORT_EXE) + " " + Quoted(folder)), 0);
  const ParsedPage page = ParsePage(ReadFile(folder / "report.html"));
  ASSERT_EQ(page.error, "");
  EXPECT_EQ(page.section_status.at("korvane"), "skipped");
  EXPECT_EQ(page.row_status.at("korvane"), "skipped");
  EXPECT_NE(page.row_text.at("korvane").find("no dialog programs here"), std::string::npos);
  EXPECT_EQ(page.section_status.at("lumisk"), "ok");
}

// A build in which one program fails: the demonstration carries on, writes
// the report with that program failed, and exits non-zero.
TEST(Demonstration, AFailingProgramFailsTheDemonstrationButNotTheReport) {
  const TempDir dir;
  const std::filesystem::path build = dir / "build", real = SYSID_BUILD_DIR;
  // The build, every program linked from the real one but Elvaris, which exits with 3.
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
      if (link.filename() == "elvaris") {
        sysid::testing::WriteFile(link, "#!/bin/sh\necho 'no estimates today' >&2\nexit 3\n");
        std::filesystem::permissions(link, std::filesystem::perms::owner_all);
      } else {
        std::filesystem::create_symlink(entry.path(), link);
      }
    }
  }
  const auto folder = dir / "demo";
  EXPECT_EQ(RunDemo(build, folder, "UTF-8"), 1);
  const std::string console = ReadFile(folder.string() + ".console");
  EXPECT_NE(console.find("Elvaris  failed: \"elvaris\" exited with status 3"), std::string::npos) << console;
  EXPECT_NE(console.find(folder.string() + "/report.html"), std::string::npos) << console;
  const ParsedPage page = ParsePage(ReadFile(folder / "report.html"));
  ASSERT_EQ(page.error, "");
  EXPECT_EQ(page.section_status.at("elvaris"), "failed");
  EXPECT_NE(page.section_text.at("elvaris").find("no estimates today"), std::string::npos);
  EXPECT_EQ(page.section_status.at("corvath"), "ok");  // the part after it ran
}

}  // namespace
}  // namespace sysid::report
