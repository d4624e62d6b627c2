// The report in a real browser: headless Chromium (Debian's chromium, which
// scripts/install-deps installs) loads report.html from a file URL.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>

#include <cstdlib>
#include <set>
#include <unistd.h>

#include "report.h"
#include "report_testing.h"
#include "testing/temp_dir.h"

namespace sysid::report {
namespace {

using sysid::testing::ReadFile;
using sysid::testing::ShellQuoted;
using sysid::testing::TempDir;
using sysid::testing::WriteFile;
using testing::RunDemo;
using testing::Shell;

// The browser's program, or "" when none is installed.
std::string Browser() {
  for (const char* name : {"chromium", "chromium-browser"}) {
    if (Shell(std::string("command -v ") + name + " >/dev/null 2>&1") == 0) return name;
  }
  return "";
}

// Chromium on `url` with `what` (--dump-dom, --screenshot=FILE): a fresh
// profile, nothing fetched, no sandbox only where it cannot have one (root).
int RunBrowser(const std::string& browser, const std::filesystem::path& work, const std::string& what,
               const std::string& url, const std::filesystem::path& out) {
  std::string command = browser +
                        " --headless --disable-gpu --no-first-run --disable-background-networking"
                        " --disable-component-update --disable-sync --hide-scrollbars"
                        " --allow-file-access-from-files --virtual-time-budget=2000"
                        " --window-size=1280,2000 --user-data-dir=" +
                        ShellQuoted(work / "profile") + (geteuid() == 0 ? " --no-sandbox" : "") + " " + what +
                        " " + ShellQuoted(url) + " >" + ShellQuoted(out) + " 2>" + ShellQuoted(work / "chromium.log");
  return Shell(command);
}

class BrowserPage : public ::testing::Test {
 protected:
  void SetUp() override {
    browser_ = Browser();
    if (browser_.empty()) {
      GTEST_SKIP() << "chromium is not installed (scripts/install-deps installs Debian's chromium); "
                      "the report was not tried in a browser";
    }
    // A copy of this test run's demonstration in UTF-8 (the CTest fixture
    // demo_UTF-8), since the test adds its own page beside the report.
    folder_ = dir_.path() / "demo";
    std::filesystem::copy(SYSID_TEST_DEMO_UTF8, folder_, std::filesystem::copy_options::recursive);
  }

  TempDir dir_;
  std::string browser_;
  std::filesystem::path folder_;
};

TEST_F(BrowserPage, ShowsEverySectionAndLoadsEveryImage) {
  // A copy of the page beside it with a small script that writes each
  // image's decoded width into the DOM, which --dump-dom then shows.
  std::string html = ReadFile(folder_ / "report.html");
  const std::string script =
      "<script>window.addEventListener('load', function () {"
      " document.querySelectorAll('img').forEach(function (i) {"
      " i.setAttribute('data-natural-width', String(i.naturalWidth)); }); });</script>";
  html.insert(html.rfind("</body>"), script);
  WriteFile(folder_ / "report-check.html", html);
  const auto dom_file = dir_.path() / "dom.html";
  ASSERT_EQ(RunBrowser(browser_, dir_.path(), "--dump-dom", "file://" + (folder_ / "report-check.html").string(),
                       dom_file),
            0)
      << ReadFile(dir_.path() / "chromium.log");
  const std::string dom = ReadFile(dom_file);
  for (const std::string& name : ProgramNames()) {
    std::string id = name;
    for (char& ch : id) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const std::string status = testing::ExpectedStatus(name);
    EXPECT_NE(dom.find("<section id=\"" + id + "\" data-status=\"" + status + "\">"), std::string::npos) << name;
    EXPECT_NE(dom.find("<tr id=\"row-" + id + "\" data-status=\"" + status + "\">"), std::string::npos) << name;
  }
  int images = 0;
  for (auto at = dom.find("<img "); at != std::string::npos; at = dom.find("<img ", at + 1)) {
    ++images;
    const std::string tag = dom.substr(at, dom.find('>', at) - at);
    const std::string mark = "data-natural-width=\"";
    const auto width = tag.find(mark);
    ASSERT_NE(width, std::string::npos) << tag;
    EXPECT_GT(std::atoi(tag.c_str() + width + mark.size()), 0) << "not loaded: " << tag;
  }
  if (SYSID_REPORT_DIALOGS) {
    EXPECT_GE(images, 2);
  }
}

// The value of attribute `name` of the probe's element id="out" in `dom`.
std::string ProbeValue(const std::string& dom, const std::string& name) {
  const std::string mark = name + "=\"";
  const auto at = dom.find(mark, dom.find("id=\"out\""));
  if (at == std::string::npos) return "";
  const auto from = at + mark.size();
  return dom.substr(from, dom.find('"', from) - from);
}

// On a phone, 390 px wide: the body does not scroll sideways (wide tables
// and equations scroll inside themselves), every equation is drawn (its box
// has a size), and every figure has a caption that says what it shows, not
// its file's path. A probe page holds the report in a 390 px wide frame and
// writes what it measures into its own DOM.
TEST_F(BrowserPage, OnAPhoneTheBodyDoesNotScrollSidewaysAndEveryEquationAndCaptionIsThere) {
  const std::string probe = R"(<!DOCTYPE html>
<html><body style="margin: 0">
<iframe id="page" src="report.html" style="width: 390px; height: 844px; border: 0"></iframe>
<div id="out"></div>
<script>
document.getElementById('page').addEventListener('load', function () {
  var d = this.contentDocument, out = document.getElementById('out');
  out.setAttribute('data-scroll-width', String(d.documentElement.scrollWidth));
  out.setAttribute('data-client-width', String(d.documentElement.clientWidth));
  var maths = d.querySelectorAll('math'), unsized = 0;
  maths.forEach(function (m) {
    var box = m.getBoundingClientRect();
    if (!(box.width > 0 && box.height > 0)) unsized++;
  });
  out.setAttribute('data-equations', String(maths.length));
  out.setAttribute('data-unsized-equations', String(unsized));
  var figures = d.querySelectorAll('figure'), uncaptioned = 0, paths = 0;
  figures.forEach(function (f) {
    var caption = f.querySelector('figcaption'), image = f.querySelector('img');
    var text = caption ? caption.textContent.trim() : '';
    if (!text || !image || image.getAttribute('alt') !== text) uncaptioned++;
    if (/\.(png|svg)$/.test(text) || text.indexOf('figures/') >= 0) paths++;
  });
  out.setAttribute('data-figures', String(figures.length));
  out.setAttribute('data-uncaptioned', String(uncaptioned));
  out.setAttribute('data-path-captions', String(paths));
  out.setAttribute('data-done', 'yes');
});
</script>
</body></html>
)";
  WriteFile(folder_ / "phone-probe.html", probe);
  const auto dom_file = dir_.path() / "probe-dom.html";
  ASSERT_EQ(RunBrowser(browser_, dir_.path(), "--dump-dom", "file://" + (folder_ / "phone-probe.html").string(),
                       dom_file),
            0)
      << ReadFile(dir_.path() / "chromium.log");
  const std::string dom = ReadFile(dom_file);
  ASSERT_EQ(ProbeValue(dom, "data-done"), "yes") << dom.substr(0, 2000);
  EXPECT_EQ(std::stoi(ProbeValue(dom, "data-client-width")), 390);
  EXPECT_LE(std::stoi(ProbeValue(dom, "data-scroll-width")), std::stoi(ProbeValue(dom, "data-client-width")));
  // Two equations (the truth, the estimate) of each judged model: seven
  // console programs' models, Korvane's three and Lumisk's two.
  EXPECT_EQ(std::stoi(ProbeValue(dom, "data-equations")), 2 * (SYSID_REPORT_DIALOGS ? 12 : 7));
  EXPECT_EQ(ProbeValue(dom, "data-unsized-equations"), "0");
  // The figure tool is built with the dialogs (SYSID_GUI); without, no figures.
  if (SYSID_REPORT_DIALOGS) {
    EXPECT_GT(std::stoi(ProbeValue(dom, "data-figures")), 0);
  }
  EXPECT_EQ(ProbeValue(dom, "data-uncaptioned"), "0");
  EXPECT_EQ(ProbeValue(dom, "data-path-captions"), "0");
}

// Printed (A4, the page's print style): two figures to a row at about the
// size they have on the screen, short consoles whole, long ones folded;
// one figure to a row made the demonstration over fifty pages.
TEST_F(BrowserPage, PrintsInFewPages) {
  constexpr int kMostPages = 30;
  if (Shell("command -v pdfinfo >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "pdfinfo is not installed (scripts/install-deps installs poppler-utils); the printed "
                    "page was not counted";
  }
  const auto pdf = dir_.path() / "page.pdf";
  ASSERT_EQ(RunBrowser(browser_, dir_.path(), "--no-pdf-header-footer --print-to-pdf=" + ShellQuoted(pdf),
                       "file://" + (folder_ / "report.html").string(), dir_.path() / "stdout.txt"),
            0)
      << ReadFile(dir_.path() / "chromium.log");
  const auto info = dir_.path() / "pdfinfo.txt";
  ASSERT_EQ(Shell("pdfinfo " + ShellQuoted(pdf) + " >" + ShellQuoted(info)), 0);
  const std::string text = ReadFile(info);
  const auto at = text.find("Pages:");
  ASSERT_NE(at, std::string::npos) << text;
  const int pages = std::atoi(text.c_str() + at + 6);
  EXPECT_GT(pages, 1);
  EXPECT_LE(pages, kMostPages);
  EXPECT_NE(text.find("(A4)"), std::string::npos) << text;
}

TEST_F(BrowserPage, DrawsThePage) {
  const auto shot = dir_.path() / "page.png";
  ASSERT_EQ(RunBrowser(browser_, dir_.path(), "--screenshot=" + ShellQuoted(shot),
                       "file://" + (folder_ / "report.html").string(), dir_.path() / "stdout.txt"),
            0)
      << ReadFile(dir_.path() / "chromium.log");
  const QImage picture(QString::fromStdString(shot.string()));
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.width(), 1280);
  // Not blank: text, table rules and the status colours make many colours,
  // and much of the page is not the white background.
  std::set<QRgb> colours;
  long long not_white = 0;
  for (int y = 0; y < picture.height(); y += 2) {
    for (int x = 0; x < picture.width(); x += 2) {
      const QRgb pixel = picture.pixel(x, y);
      colours.insert(pixel);
      if (qGray(pixel) < 200) ++not_white;
    }
  }
  EXPECT_GT(colours.size(), 50u);
  EXPECT_GT(not_white, 2000);
}

}  // namespace
}  // namespace sysid::report
