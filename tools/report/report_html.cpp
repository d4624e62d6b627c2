#include "report_html.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamWriter>

#include "signal_file.h"
#include "text.h"
#include "text_file.h"

namespace sysid::report {
namespace {

// The print style and the screen style in one: no fonts fetched, no scripts.
// (No ">" in it: the writer would escape it inside <style>.)
constexpr const char* kStyle = R"(
body { font-family: sans-serif; margin: 2em auto; max-width: 72em; padding: 0 1em; color: #222; line-height: 1.4; }
h1 { font-size: 1.6em; }
h2 { border-bottom: 1px solid #bbb; padding-bottom: 0.2em; margin-top: 2.2em; }
table { border-collapse: collapse; margin: 0.8em 0; }
th, td { border: 1px solid #ccc; padding: 0.25em 0.6em; text-align: left; vertical-align: top; }
td.number { text-align: right; font-family: monospace; white-space: nowrap; }
caption { text-align: left; font-style: italic; padding: 0.3em 0; }
pre { background: #f5f5f5; border: 1px solid #ddd; padding: 0.6em; overflow-x: auto; font-size: 0.9em; }
pre.command { background: #eef3fa; }
pre.command .comment { color: #555; }
pre.console { max-height: 28em; overflow: auto; }
.status-ok { color: #1a6b1a; font-weight: bold; }
.status-failed { color: #b01c1c; font-weight: bold; }
.status-skipped { color: #666; font-weight: bold; }
p.failure { border-left: 4px solid #b01c1c; padding-left: 0.6em; }
figure { display: inline-block; margin: 0.5em 1em 0.5em 0; }
figure img { max-width: 100%; border: 1px solid #ddd; }
figcaption { font-size: 0.85em; color: #555; }
section.lab { margin-left: 1em; }
@media print {
  body { max-width: none; margin: 0; font-size: 10pt; }
  a { color: inherit; text-decoration: none; }
  section { break-before: page; }
  pre { white-space: pre-wrap; border: none; background: none; }
  pre.console { max-height: none; overflow: visible; }
  figure img { max-width: 45%; }
}
)";

QString Q(const std::string& utf8) {
  // XML allows no control characters but tab and line end; the programs print
  // none, but a text taken from a file must not break the page.
  QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  for (QChar& ch : text) {
    if (ch.unicode() < 0x20 && ch != u'\n' && ch != u'\t') ch = QChar(0xFFFD);
  }
  return text;
}

// Writes elements; every text goes through writeCharacters, which escapes it.
class Page {
 public:
  explicit Page(QByteArray* out) : w_(out) { w_.setAutoFormatting(false); }

  void Start(const char* element, std::initializer_list<std::pair<const char*, std::string>> attributes = {}) {
    w_.writeStartElement(QString::fromLatin1(element));
    for (const auto& [name, value] : attributes) w_.writeAttribute(QString::fromLatin1(name), Q(value));
    // An element left empty still gets its end tag: HTML knows no <td/>.
    w_.writeCharacters(QString());
  }
  void End() { w_.writeEndElement(); }
  void Text(const std::string& text) { w_.writeCharacters(Q(text)); }
  void Element(const char* element, const std::string& text,
               std::initializer_list<std::pair<const char*, std::string>> attributes = {}) {
    Start(element, attributes);
    Text(text);
    End();
  }
  void Link(const std::string& href, const std::string& text) { Element("a", text, {{"href", href}}); }
  void Void(const char* element, std::initializer_list<std::pair<const char*, std::string>> attributes) {
    w_.writeEmptyElement(QString::fromLatin1(element));
    for (const auto& [name, value] : attributes) w_.writeAttribute(QString::fromLatin1(name), Q(value));
  }
  void Raw(const QString& text) { w_.writeCharacters(text); }
  QXmlStreamWriter& writer() { return w_; }

 private:
  QXmlStreamWriter w_;
};

std::string StatusText(const ProgramReport& p) {
  return !p.ok() ? "failed" : p.skipped.empty() ? "ok" : "skipped";
}

std::string ErrorText(const ProgramReport& p) {
  const auto largest = p.LargestError();
  if (!largest) return "-";
  return ShowNumber(*largest) + (p.round_trip ? " (round trip)" : "");
}

std::string Seconds(double seconds) { return StrFormat("%.3f s", seconds); }

void WriteSummary(Page& page, const DemoReport& report) {
  page.Start("table", {{"id", "summary"}});
  page.Element("caption", "All twelve programs: the largest absolute error of the estimates against "
                          "the true values (for the two transforms, the round-trip check), and the "
                          "time the program's runs took.");
  page.Start("thead");
  page.Start("tr");
  for (const char* heading : {"program", "method", "estimated", "largest |error|", "run time", "status"}) {
    page.Element("th", heading);
  }
  page.End();
  page.End();
  page.Start("tbody");
  for (const ProgramReport& p : report.programs) {
    const auto largest = p.LargestError();
    page.Start("tr", {{"id", "row-" + p.Anchor()}, {"data-status", StatusText(p)}});
    page.Start("td");
    page.Link("#" + p.Anchor(), p.name);
    page.End();
    page.Element("td", p.method);
    page.Element("td", p.estimated);
    page.Element("td", ErrorText(p),
                 {{"class", "number"}, {"data-error", largest ? StrFormat("%.17g", *largest) : ""}});
    page.Element("td", Seconds(p.Seconds()), {{"class", "number"}});
    const std::string reason = !p.ok() ? ": " + p.failure : p.skipped.empty() ? "" : ": " + p.skipped;
    page.Element("td", StatusText(p) + reason, {{"class", "status-" + StatusText(p)}});
    page.End();
  }
  page.End();
  page.End();
}

void WriteTable(Page& page, const EstimateTable& table) {
  page.Start("table", {{"class", "estimates"}});
  page.Element("caption", table.caption);
  page.Start("tr");
  for (const std::string& heading : {std::string("parameter"), table.truth_heading,
                                     table.estimate_heading, table.error_heading}) {
    page.Element("th", heading);
  }
  page.End();
  for (const Comparison& row : table.rows) {
    page.Start("tr");
    page.Element("td", row.name);
    page.Element("td", ShowNumber(row.truth), {{"class", "number"}});
    page.Element("td", row.estimate, {{"class", "number"}});
    page.Element("td", ShowNumber(row.error), {{"class", "number"}, {"data-error", StrFormat("%.17g", row.error)}});
    page.End();
  }
  page.End();
  if (!table.note.empty()) page.Element("p", table.note);
}

void WriteSection(Page& page, const ProgramReport& p) {
  page.Start("section", {{"id", p.Anchor()}, {"data-status", StatusText(p)}});
  page.Start("h2");
  page.Text(p.name + " ");
  page.Element("span", StatusText(p), {{"class", "status-" + StatusText(p)}});
  page.End();
  if (!p.ok()) page.Element("p", "Failed: " + p.failure, {{"class", "failure"}});
  if (!p.skipped.empty()) page.Element("p", "Skipped: " + p.skipped + ".", {{"class", "skipped"}});
  page.Element("p", p.explanation);
  page.Element("p", "Method: " + p.method + ". Estimated: " + p.estimated + ".");

  page.Element("h3", "What ran");
  if (p.runs.empty()) page.Element("p", "No run was recorded.");
  for (const Run& run : p.runs) {
    // The command, and what was typed into it: the two together repeat the run.
    page.Start("pre", {{"class", "command"}});
    page.Text("$ " + run.command);
    if (!run.input_file.empty()) {
      page.Text("\n");
      page.Element("span", "# " + run.input_file + " holds the answers typed, one per prompt:",
                   {{"class", "comment"}});
      page.Text("\n");
      page.Element("span", run.answers, {{"class", "answers"}, {"data-file", run.input_file}});
    }
    page.End();
    page.Start("p");
    page.Text(StrFormat("Exit status %d, %s. What it printed (", run.status, Seconds(run.seconds).c_str()));
    // A file that was not read is named, not linked: its name may lead anywhere.
    const auto file_link = [&](const std::string& file) {
      if (run.files_read) {
        page.Link(RelativeLink(p.name + "/" + file), file);
      } else {
        page.Text(file);
      }
    };
    file_link(run.console_file);
    page.Text(")");
    if (!run.input_file.empty()) {
      page.Text(", with the answers typed from ");
      file_link(run.input_file);
    }
    page.Text(":");
    page.End();
    page.Element("pre", run.console.empty() ? "(nothing)" : run.console, {{"class", "console"}});
  }

  page.Element("h3", p.round_trip ? "Round-trip check" : "True values and estimates");
  if (p.tables.empty()) page.Element("p", "No estimates could be read.");
  for (const EstimateTable& table : p.tables) WriteTable(page, table);

  if (!p.figures.empty()) {
    page.Element("h3", "Figures");
    for (const std::string& figure : p.figures) {
      // The figure tool's figures/ and the program's own pictures: the caption
      // names the file with its folder.
      const std::string name = DecodeText(figure, Encoding::kUtf8);
      page.Start("figure");
      page.Void("img", {{"src", RelativeLink(figure)}, {"alt", p.name + ": " + name}});
      page.Element("figcaption", name);
      page.End();
    }
  }

  page.Element("h3", "Files");
  page.Start("ul", {{"class", "files"}});
  for (const FolderFile& file : p.files) {
    page.Start("li");
    page.Link(RelativeLink(p.name + "/" + file.disk_name), file.name);
    page.Text(StrFormat(" (%ju bytes", file.bytes) + (file.result ? ", written by the program)" : ")"));
    page.End();
  }
  page.End();
  page.End();
}

// How the programs went, in a sentence.
std::string ProgramsSentence(const DemoReport& report) {
  int failed = 0, skipped = 0;
  for (const ProgramReport& p : report.programs) {
    failed += !p.ok();
    skipped += p.ok() && !p.skipped.empty();
  }
  if (failed > 0) return "Some programs failed: see their rows.";
  if (skipped > 0) return StrFormat("%d programs ran; %d are not in this build.", int(report.programs.size()) - skipped, skipped);
  return "All twelve programs ran.";
}

std::string LabStatus(const LabExperiment& e) { return !e.ok() ? "failed" : e.ran ? "ok" : "not run"; }

std::string LabStatusClass(const LabExperiment& e) {
  return !e.ok() ? "status-failed" : e.ran ? "status-ok" : "status-skipped";
}

// A cell of a summary CSV: a number to six significant digits when that is
// shorter than the file's 17, else the text as the file writes it.
std::string LabCell(const std::string& text, bool* number) {
  double value = 0.0;
  *number = ParseSignalNumber(text, NumberKind::kReal, &value);
  if (!*number) return text;
  const std::string shown = ShowNumber(value);
  return shown.size() < text.size() ? shown : text;
}

void WriteLabExperiment(Page& page, const LabExperiment& e) {
  page.Start("section", {{"id", e.Anchor()}, {"data-status", LabStatus(e)}, {"class", "lab"}});
  page.Start("h3");
  page.Text("sysid-lab " + e.name + " ");
  page.Element("span", LabStatus(e), {{"class", LabStatusClass(e)}});
  page.End();
  if (!e.ok()) page.Element("p", "Failed: " + e.failure + ".", {{"class", "failure"}});
  page.Element("p", e.question);
  if (!e.ran) {
    page.Element("p", "This demonstration did not run it: lab/ holds none of its files (" + e.name +
                          "_runs.csv, " + e.name + "_summary.csv, " + e.name + "_settings.txt).");
    page.End();
    return;
  }
  if (!e.settings.empty()) {
    page.Element("h4", "The command that repeats it");
    // The settings file: the command line first, then what it implies (the seeds).
    std::string command;
    for (const std::string& line : e.settings) {
      command += std::string(command.empty() ? "" : "\n") + (line.rfind("sysid-lab ", 0) == 0 ? "$ " : "# ") + line;
    }
    page.Element("pre", command, {{"class", "command"}});
    page.Element("p", "It writes its files into the current folder; --out FOLDER writes them elsewhere.");
  }
  if (!e.rows.empty()) {
    page.Start("table", {{"class", "lab-summary"}, {"data-experiment", e.name}});
    page.Element("caption", "The statistics over the runs (" + e.name + "_summary.csv), the numbers rounded "
                            "to six significant digits; the file holds all 17.");
    page.Start("tr");
    for (const std::string& heading : e.header) page.Element("th", heading);
    page.End();
    for (const auto& row : e.rows) {
      page.Start("tr");
      for (const std::string& cell : row) {
        bool number = false;
        const std::string shown = LabCell(cell, &number);
        if (number) {
          page.Element("td", shown, {{"class", "number"}, {"data-value", cell}});
        } else {
          page.Element("td", shown, {{"data-value", cell}});
        }
      }
      page.End();
    }
    page.End();
  }
  if (!e.figures.empty()) {
    page.Element("h4", "Figures");
    for (const std::string& figure : e.figures) {
      page.Start("figure");
      page.Void("img", {{"src", RelativeLink(figure)}, {"alt", "sysid-lab " + e.name + ": " + figure}});
      page.Element("figcaption", figure);
      page.End();
    }
  }
  page.Element("h4", "Files");
  page.Start("ul", {{"class", "files"}});
  for (const std::string& file : e.files) {
    page.Start("li");
    page.Link(RelativeLink(file), file);
    page.End();
  }
  page.End();
  page.End();
}

void WriteLab(Page& page, const std::vector<LabExperiment>& lab) {
  page.Start("section", {{"id", "laboratory"}});
  page.Element("h2", "Laboratory");
  page.Element("p", "The laboratory tool sysid-lab runs the suite's estimators on many seeded noise "
                    "records and writes, per experiment, one line per run (EXPERIMENT_runs.csv), the "
                    "statistics over the runs (EXPERIMENT_summary.csv) and the command line that "
                    "repeats it exactly (EXPERIMENT_settings.txt) into lab/.");
  page.Start("table", {{"id", "lab-experiments"}});
  page.Start("tr");
  for (const char* heading : {"experiment", "summary rows", "figures", "status"}) page.Element("th", heading);
  page.End();
  for (const LabExperiment& e : lab) {
    page.Start("tr", {{"id", "row-" + e.Anchor()}, {"data-status", LabStatus(e)}});
    page.Start("td");
    page.Link("#" + e.Anchor(), e.name);
    page.End();
    page.Element("td", std::to_string(e.rows.size()), {{"class", "number"}});
    page.Element("td", std::to_string(e.figures.size()), {{"class", "number"}});
    page.Element("td", LabStatus(e) + (e.ok() ? "" : ": " + e.failure), {{"class", LabStatusClass(e)}});
    page.End();
  }
  page.End();
  for (const LabExperiment& e : lab) WriteLabExperiment(page, e);
  page.End();
}

}  // namespace

std::string RelativeLink(const std::string& relative) {
  const QByteArray bytes(relative.data(), static_cast<qsizetype>(relative.size()));
  const QByteArray link = bytes.toPercentEncoding("/");
  return link.toStdString();
}

std::string ReportPage(const DemoReport& report) {
  QByteArray out;
  Page page(&out);
  QXmlStreamWriter& w = page.writer();
  w.writeDTD(QStringLiteral("<!DOCTYPE html>"));
  w.writeCharacters(QStringLiteral("\n"));
  page.Start("html", {{"lang", "en"}});
  page.Start("head");
  page.Void("meta", {{"charset", "utf-8"}});
  page.Element("title", "System identification suite: the demonstration");
  page.Start("style");
  page.Raw(QString::fromLatin1(kStyle));
  page.End();
  page.End();
  page.Start("body");
  page.Element("h1", "System identification suite: the demonstration");
  page.Element("p", std::string("Every program ran in a folder of its own under ") + report.folder.string() +
                        "; the links below are relative to it. The programs wrote their text in " +
                        (report.encoding == Encoding::kUtf8 ? "UTF-8" : "GBK") +
                        "; this page shows it in UTF-8. " +
                        ProgramsSentence(report));
  page.Start("p");
  page.Text("The whole console output of the demonstration: ");
  page.Link("demo.log", "demo.log");
  page.Text(".");
  page.End();
  WriteSummary(page, report);
  if (report.lab) {
    page.Start("p");
    page.Text("Below the programs: the ");
    page.Link("#laboratory", "laboratory");
    page.Text(", the experiments of sysid-lab over many noise records.");
    page.End();
  }
  for (const ProgramReport& p : report.programs) WriteSection(page, p);
  if (report.lab) WriteLab(page, *report.lab);
  page.End();
  page.End();
  w.writeEndDocument();
  return out.toStdString();
}

bool WriteReportPage(const DemoReport& report, const std::filesystem::path& page) {
  return ReplaceFileWhole(page, ReportPage(report));
}

}  // namespace sysid::report
