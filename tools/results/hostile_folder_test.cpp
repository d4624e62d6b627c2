// The report and the figure tool on a copy of this run's demonstration that
// a hostile or broken folder has spoiled: each tool ends in time, reads and
// writes nothing outside the folder, names the spoiled file in one line,
// fails that part with status 1 and still reports or draws the others.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "folder_files.h"
#include "run_record.h"
#include "testing/temp_dir.h"
#include "text.h"

namespace sysid::results {
namespace {

namespace fs = std::filesystem;
using sysid::testing::ReadFile;
using sysid::testing::ShellQuoted;
using sysid::testing::TempDir;
using sysid::testing::WriteFile;

// Longer than either tool takes on a whole demonstration by far; a tool
// that blocks on a FIFO or reads a device without end is stopped by it.
constexpr int kTimeLimitSeconds = 60;

struct ToolRun {
  int status = -1;  // 124: stopped by the time limit
  double seconds = 0.0;
  std::string errors;
};

// `exe` FOLDER under the time limit, its standard error kept.
ToolRun RunTool(const std::string& exe, const fs::path& folder) {
  const fs::path errors = folder.parent_path() / "errors.txt";
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(("QT_QPA_PLATFORM=offscreen timeout " + std::to_string(kTimeLimitSeconds) +
                                  " " + ShellQuoted(exe) + " " + ShellQuoted(folder) + " >/dev/null 2>" +
                                  ShellQuoted(errors))
                                     .c_str());
  ToolRun run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.errors = ReadFile(errors);
  fs::remove(errors);
  return run;
}

// Every file under `dir` but `inside`, with its size and time: what a tool
// must leave as it is.
std::map<fs::path, std::pair<std::uintmax_t, fs::file_time_type>> Outside(const fs::path& dir,
                                                                           const fs::path& inside) {
  std::map<fs::path, std::pair<std::uintmax_t, fs::file_time_type>> files;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
    if (it->path() == inside) {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file()) files[it->path()] = {it->file_size(), it->last_write_time()};
  }
  return files;
}

// A copy of the shared demonstration in GBK, links copied as links.
void CopyDemo(const fs::path& folder) {
  fs::copy(SYSID_TEST_DEMO, folder, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

// The fields of a record line joined again.
std::string JoinFields(const std::vector<std::string>& fields) {
  std::string line;
  for (const std::string& field : fields) line += (line.empty() ? "" : "\t") + field;
  return line;
}

// A record's field `column` of its first run set to `value`.
void SetRecordField(const fs::path& record, std::size_t column, const std::string& value) {
  std::vector<std::string> lines = sysid::testing::SplitLines(ReadFile(record));
  std::vector<std::string> fields = RecordFields(lines.at(1));
  fields.at(column) = value;
  lines[1] = JoinFields(fields);
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  WriteFile(record, text);
}

// The spoiled file in place of `file`.
void Replace(const fs::path& file, const std::function<void(const fs::path&)>& make) {
  fs::remove_all(file);
  make(file);
}

struct HostileCase {
  const char* what;
  const char* program;  // the part that fails
  const char* named;    // how the one line names the file
  const char* why;
  std::function<void(const fs::path& folder)> spoil;
};

const std::vector<HostileCase>& Cases() {
  static const std::vector<HostileCase> kCases = {
      {"a record naming a file above the folder", "Isvarde", "../../../../../../etc/passwd",
       "outside its folder",
       [](const fs::path& f) { SetRecordField(f / "Isvarde" / kRunRecordName, 4, "../../../../../../etc/passwd"); }},
      {"a record naming an absolute path", "Tessary", "/etc/passwd", "outside its folder",
       [](const fs::path& f) { SetRecordField(f / "Tessary" / kRunRecordName, 3, "/etc/passwd"); }},
      {"a result file that is a FIFO", "Dumarel", "递推结果.txt", "not a regular file (a FIFO)",
       [](const fs::path& f) {
         Replace(f / "Dumarel" / EncodeText("递推结果.txt", Encoding::kGbk),
                 [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); });
       }},
      {"a result file that is a link to /dev/zero", "Garvent", "Data3.txt", "outside its folder",
       [](const fs::path& f) {
         Replace(f / "Garvent" / "Data3.txt", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); });
       }},
      {"a result file over the bound", "Corvath", "shuchu.txt", "larger than 64 MB",
       [](const fs::path& f) { fs::resize_file(f / "Corvath" / "shuchu.txt", kMaxReadBytes + 1); }},
      {"a program folder that is a link to /etc", "Elvaris", "Elvaris",
       "outside the demonstration folder",
       [](const fs::path& f) {
         Replace(f / "Elvaris", [](const fs::path& p) { fs::create_directory_symlink("/etc", p); });
       }},
  };
  return kCases;
}

std::string Lower(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return text;
}

// The data-status of the report's section `anchor`.
std::string SectionStatus(const std::string& page, const std::string& anchor) {
  const std::string start = "<section id=\"" + anchor + "\" data-status=\"";
  const std::size_t at = page.find(start);
  if (at == std::string::npos) return "";
  const std::size_t from = at + start.size();
  return page.substr(from, page.find('"', from) - from);
}

// Whether an href or src of the page holds `text`.
bool Linked(const std::string& page, const std::string& text) {
  for (const std::string attribute : {"href=\"", "src=\""}) {
    for (std::size_t at = page.find(attribute); at != std::string::npos; at = page.find(attribute, at + 1)) {
      const std::size_t from = at + attribute.size();
      if (page.substr(from, page.find('"', from) - from).find(text) != std::string::npos) return true;
    }
  }
  return false;
}

void ExpectEndsInTimeAndTouchesNothingOutside(const ToolRun& run, bool outside_unchanged) {
  EXPECT_NE(run.status, 124) << "stopped after " << kTimeLimitSeconds << " s";
  EXPECT_LT(run.seconds, kTimeLimitSeconds);
  EXPECT_EQ(run.status, 1) << run.errors;
  EXPECT_TRUE(outside_unchanged);
}

TEST(HostileFolder, TheReportRefusesTheFileFailsItsPartAndReportsTheRest) {
  for (const HostileCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    const TempDir dir;
    const fs::path folder = dir / "demo";
    CopyDemo(folder);
    c.spoil(folder);
    const auto before = Outside(dir.path(), folder);
    const ToolRun run = RunTool(SYSID_REPORT_EXE, folder);
    ExpectEndsInTimeAndTouchesNothingOutside(run, Outside(dir.path(), folder) == before);
    const std::string page = ReadFile(folder / "report.html");
    EXPECT_EQ(SectionStatus(page, Lower(c.program)), "failed");
    EXPECT_NE(page.find(std::string("Failed: ") + c.named + ": " + c.why + ", not read"), std::string::npos);
    EXPECT_EQ(page.find("root:x:0:0"), std::string::npos);  // nothing of /etc/passwd copied
    EXPECT_FALSE(Linked(page, "passwd"));  // nor linked
    const char* other = std::string(c.program) == "Brevane" ? "fenoval" : "brevane";
    EXPECT_EQ(SectionStatus(page, other), "ok");
  }
}

#ifdef SYSID_FIGURES_EXE
TEST(HostileFolder, TheFigureToolRefusesTheFileNamesItAndDrawsTheRest) {
  for (const HostileCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    const TempDir dir;
    const fs::path folder = dir / "demo";
    CopyDemo(folder);
    fs::remove_all(folder / "figures");
    c.spoil(folder);
    const auto before = Outside(dir.path(), folder);
    const ToolRun run = RunTool(SYSID_FIGURES_EXE, folder);
    ExpectEndsInTimeAndTouchesNothingOutside(run, Outside(dir.path(), folder) == before);
    const std::string line = std::string(c.named) + ": " + c.why + ", not read\n";
    std::size_t lines = 0;
    for (const std::string& error : sysid::testing::SplitLines(run.errors)) {
      if (error.find(c.named) != std::string::npos) {
        ++lines;
        EXPECT_NE((error + "\n").find(line), std::string::npos) << error;
      }
    }
    EXPECT_GE(lines, 1u) << run.errors;
    EXPECT_TRUE(fs::exists(folder / "figures" / "brevane-window.png"));
    EXPECT_TRUE(fs::exists(folder / "figures" / "fenoval-estimates.svg"));
  }
}
#endif

// A program's inputs are read again to judge its model: an input that the
// readers refuse leaves that model unjudged, in time, and says why.
TEST(HostileFolder, AnInputTheReadersRefuseLeavesItsModelUnjudged) {
  const struct {
    const char* what;
    const char* shown;
    std::function<void(const fs::path&)> make;
  } cases[] = {
      {"a FIFO", "Dumarel/m.txt: not a regular file (a FIFO), not read",
       [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
      {"a link to /dev/zero", "Dumarel/m.txt: outside its folder, not read",
       [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir dir;
    const fs::path folder = dir / "demo";
    CopyDemo(folder);
    Replace(folder / "Dumarel" / "m.txt", c.make);
    const ToolRun run = RunTool(SYSID_REPORT_EXE, folder);
    EXPECT_NE(run.status, 124) << "stopped after " << kTimeLimitSeconds << " s";
    const std::string page = ReadFile(folder / "report.html");
    EXPECT_NE(page.find(std::string("The models could not be judged: ") + c.shown), std::string::npos);
    EXPECT_EQ(SectionStatus(page, "brevane"), "ok");
  }
}

// The numbers of the demonstration's records are checked: a part whose
// status or seconds are no such numbers fails, in one line naming the record.
TEST(HostileFolder, TheReportFailsAPartWhoseRecordedNumbersAreNone) {
  const TempDir dir;
  const fs::path folder = dir / "demo";
  CopyDemo(folder);
  std::string parts;
  for (const std::string& line : sysid::testing::SplitLines(ReadFile(folder / "demo-parts.tsv"))) {
    std::vector<std::string> fields = RecordFields(line);
    if (fields[0] == "Dumarel") fields[1] = "0x0";
    if (fields[0] == "Brevane") fields[2] = "nan";
    if (!line.empty()) parts += JoinFields(fields) + "\n";
  }
  WriteFile(folder / "demo-parts.tsv", parts);
  SetRecordField(folder / "Garvent" / kRunRecordName, 2, "-1");
  EXPECT_EQ(RunTool(SYSID_REPORT_EXE, folder).status, 1);
  const std::string page = ReadFile(folder / "report.html");
  const struct {
    const char* anchor;
    const char* failure;
  } cases[] = {
      {"dumarel", "Failed: demo-parts.tsv: part Dumarel: status &quot;0x0&quot; is not an exit status"},
      {"brevane", "Failed: demo-parts.tsv: part Brevane: seconds &quot;nan&quot; is not a number from 0 to 86400"},
      {"garvent", "Failed: demo-run.tsv: run 1: seconds &quot;-1&quot; is not a number from 0 to 86400"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.anchor);
    EXPECT_EQ(SectionStatus(page, c.anchor), "failed");
    EXPECT_NE(page.find(c.failure), std::string::npos);
  }
  EXPECT_EQ(SectionStatus(page, "fenoval"), "ok");
}

// An output path that is a symbolic link is replaced by the new file; the
// file the link pointed at stays as it was.
TEST(HostileFolder, AnOutputThatIsALinkIsReplacedAndItsTargetLeftAlone) {
  const TempDir dir;
  const fs::path folder = dir / "demo";
  CopyDemo(folder);
  std::vector<fs::path> outputs = {folder / "report.html"};
#ifdef SYSID_FIGURES_EXE
  outputs.push_back(folder / "figures" / "brevane-window.png");
  outputs.push_back(folder / "figures" / "brevane-window.svg");
#endif
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const fs::path target = dir / ("target" + std::to_string(i));
    WriteFile(target, "not to be written\n");
    fs::remove(outputs[i]);
    fs::create_symlink(target, outputs[i]);
  }
  EXPECT_EQ(RunTool(SYSID_REPORT_EXE, folder).status, 0);
#ifdef SYSID_FIGURES_EXE
  const ToolRun figures = RunTool(SYSID_FIGURES_EXE, folder);
  EXPECT_EQ(figures.status, 0) << figures.errors;
#endif
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    SCOPED_TRACE(outputs[i].string());
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(outputs[i])));
    EXPECT_GT(fs::file_size(outputs[i]), 100u);
    EXPECT_EQ(ReadFile(dir / ("target" + std::to_string(i))), "not to be written\n");
  }
}

// sysid-lab replaces an experiment's files together, its settings last: a
// settings file missing or older than the CSV files fails the experiment,
// and only that one.
TEST(HostileFolder, TheReportFailsALabExperimentWhoseSettingsAreStaleOrMissing) {
  for (const bool missing : {false, true}) {
    SCOPED_TRACE(missing ? "settings missing" : "settings older");
    const TempDir dir;
    const fs::path folder = dir / "demo";
    CopyDemo(folder);
    const fs::path lab = folder / "lab";
    fs::create_directories(lab);
    WriteFile(lab / "bias_settings.txt", "sysid-lab bias --runs 2\n");
    WriteFile(lab / "bias_runs.csv", "run\n0\n");
    WriteFile(lab / "bias_summary.csv", "noise,mean\n0.1,0.5\n");
    WriteFile(lab / "tracking_runs.csv", "run\n0\n");
    // The runs grow with --runs past any bound; they are not read.
    fs::resize_file(lab / "tracking_runs.csv", kMaxReadBytes + 1);
    WriteFile(lab / "tracking_summary.csv", "setting,samples\n0.99,40\n");
    WriteFile(lab / "tracking_settings.txt", "sysid-lab tracking --runs 2\n");
    const auto now = fs::last_write_time(lab / "tracking_runs.csv");
    if (missing) {
      fs::remove(lab / "bias_settings.txt");
    } else {
      fs::last_write_time(lab / "bias_settings.txt", now - std::chrono::seconds(10));
    }
    EXPECT_EQ(RunTool(SYSID_REPORT_EXE, folder).status, 1);
    const std::string page = ReadFile(folder / "report.html");
    EXPECT_EQ(SectionStatus(page, "lab-bias"), "failed");
    EXPECT_EQ(SectionStatus(page, "lab-tracking"), "ok");
    EXPECT_NE(page.find(missing ? "lab/bias_settings.txt is missing"
                                : "lab/bias_settings.txt is older than the experiment's CSV files"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace sysid::results
