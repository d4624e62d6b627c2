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
using sysid::testing::TempDir;
using sysid::testing::WriteFile;
using testing::Quoted;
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
                        Quoted(work / "profile") + (geteuid() == 0 ? " --no-sandbox" : "") + " " + what +
                        " " + Quoted(url) + " >" + Quoted(out) + " 2>" + Quoted(work / "chromium.log");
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

TEST_F(BrowserPage, DrawsThePage) {
  const auto shot = dir_.path() / "page.png";
  ASSERT_EQ(RunBrowser(browser_, dir_.path(), "--screenshot=" + Quoted(shot),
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
