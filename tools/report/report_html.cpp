/*
 * Turns a DemoReport into one HTML page, returned as a string or written to a path. ReportPage
 * wraps a byte array in a Page and passes it by reference from one Write function to the next, so
 * the order of the calls is the order of the page. Those functions take the report as const and
 * share just the writer's stack of open elements, which is why each must close what it opens.
 * Small helpers turn numbers, verdicts and statuses into text, while figure captions are read from
 * SVG files on disk as the page is written. Summary rows link to the sections below them through
 * the same Anchor() values, so the two must stay in step.
 */
#include "report_html.h"

#include <QByteArray>
#include <QFile>
#include <QXmlStreamReader>
#include <QString>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <optional>

#include "signal_file.h"
#include "text.h"
#include "page_style.h"
#include "text_file.h"

namespace sysid::report {
namespace {

// Console outputs longer than this many lines fold (details).
constexpr long kFoldedLines = 30;

// A carriage return counts as a control character here as well: "a\r\n" comes out as "a", U+FFFD
// and a line end.
QString Q(const std::string& utf8) {
  // XML allows no control characters but tab and line end; the programs print
  // none, but a text taken from a file must not break the page.
  QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  // Replaces in place, one character for one, so the length of the text and its line structure
  // stay as they were.
  for (QChar& ch : text) {
    if (ch.unicode() < 0x20 && ch != u'\n' && ch != u'\t') ch = QChar(0xFFFD);
  }
  return text;
}

// Writes elements; every text goes through writeCharacters, which escapes it.
class Page {
 public:
  // Formatting stays off because added line breaks and indentation would become visible text
  // inside pre blocks and between inline elements.
  explicit Page(QByteArray* out) : w_(out) { w_.setAutoFormatting(false); }

  // Opens an element and leaves it open until the matching End(). The attributes have to be
  // written before any characters, since the first text closes the start tag and the writer can
  // then add no more to it.
  void Start(const char* element, std::initializer_list<std::pair<const char*, std::string>> attributes = {}) {
    w_.writeStartElement(QString::fromLatin1(element));
    for (const auto& [name, value] : attributes) w_.writeAttribute(QString::fromLatin1(name), Q(value));
    // An element left empty still gets its end tag: HTML knows no <td/>.
    w_.writeCharacters(QString());
  }
  // Closes the innermost open element, whichever that is. It takes no name, so a missing or extra
  // call shifts the nesting of everything after it.
  void End() { w_.writeEndElement(); }
  void Text(const std::string& text) { w_.writeCharacters(Q(text)); }
  void Element(const char* element, const std::string& text,
               std::initializer_list<std::pair<const char*, std::string>> attributes = {}) {
    Start(element, attributes);
    Text(text);
    End();
  }
  void Link(const std::string& href, const std::string& text) { Element("a", text, {{"href", href}}); }
  // For elements that HTML defines without content or end tag, such as img and meta. The writer
  // leaves the tag open for the attributes and finishes it on the next write, so there is no End()
  // to call for it.
  void Void(const char* element, std::initializer_list<std::pair<const char*, std::string>> attributes) {
    w_.writeEmptyElement(QString::fromLatin1(element));
    for (const auto& [name, value] : attributes) w_.writeAttribute(QString::fromLatin1(name), Q(value));
  }
  // Skips just the control character replacement of Q; writeCharacters still escapes. Inside a
  // style element browsers do not decode entities, so a style sheet passed here has to do without
  // <, >, & and double quotes.
  void Raw(const QString& text) { w_.writeCharacters(text); }
  QXmlStreamWriter& writer() { return w_; }

 private:
  // Writes into the byte array given to the constructor without owning it, so that array must
  // outlive the Page.
  QXmlStreamWriter w_;
};

// A failure outranks a skip. The word goes into data-status and, after "status-", into class
// names, so changing one here also changes what style rules and tests have to match.
std::string StatusText(const ProgramReport& p) {
  return !p.ok() ? "failed" : p.skipped.empty() ? "ok" : "skipped";
}

std::string ErrorText(const ProgramReport& p) {
  // Empty when the program has no error to show, which becomes "-" rather than a misleading 0.
  const auto largest = p.LargestError();
  if (!largest) return "-";
  return ShowNumber(*largest) + (p.round_trip ? " (round trip)" : "");
}

// Milliseconds are the finest step: 0.0456 becomes "0.046 s".
std::string Seconds(double seconds) { return StrFormat("%.3f s", seconds); }

// ---- Figures ------------------------------------------------------------------

// What a figure of sysid-figures shows, from the description its SVG beside
// the PNG holds (<desc>); empty when there is none.
std::string FigureDescription(const std::filesystem::path& folder, const std::string& png) {
  // 16 shifted left by 20 is 16,777,216 bytes, or 16 MiB. A larger SVG counts as having no
  // description, which bounds the time spent parsing for a caption.
  constexpr std::uintmax_t kLargestSvg = 16u << 20;
  std::filesystem::path svg = folder / png;
  svg.replace_extension(".svg");
  std::error_code ec;
  // The error_code overloads keep a missing or unreadable file from throwing. When file_size fails
  // it returns the largest uintmax_t, which is above the limit, so that case ends here too.
  if (!std::filesystem::is_regular_file(svg, ec) || std::filesystem::file_size(svg, ec) > kLargestSvg) return "";
  QFile file(QString::fromStdString(svg.string()));
  if (!file.open(QIODevice::ReadOnly)) return "";
  QXmlStreamReader xml(&file);
  // atEnd() also turns true on a parse error, so a malformed SVG ends the loop and gives an empty
  // description instead of looping on.
  while (!xml.atEnd()) {
    // The first desc in document order wins, and name() is the local name, so a namespace prefix
    // does not matter. simplified() joins a description wrapped over several lines into one line.
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"desc") {
      return xml.readElementText().simplified().toStdString();
    }
  }
  return "";
}

// A figure: the PNG, which links to its SVG where there is one, and its
// description as the caption and the alternative text; `otherwise` where the
// figure has no description (a program's own picture).
void WriteFigure(Page& page, const std::filesystem::path& folder, const std::string& png,
                 const std::string& otherwise) {
  // A non-empty description also proves that the SVG exists and could be read, so the same test
  // decides below whether the image becomes a link.
  const std::string description = FigureDescription(folder, png);
  const std::string caption = description.empty() ? otherwise : description;
  page.Start("figure");
  if (!description.empty()) {
    // Cuts four characters, so the name must end in a dot and three letters: "figures/a.png" gives
    // "figures/a.svg". This has to name the same file that FigureDescription found with
    // replace_extension.
    const std::string svg = png.substr(0, png.size() - 4) + ".svg";
    page.Start("a", {{"href", RelativeLink(svg)}});
    page.Void("img", {{"src", RelativeLink(png)}, {"alt", caption}});
    page.End();
  } else {
    page.Void("img", {{"src", RelativeLink(png)}, {"alt", caption}});
  }
  // The caption repeats the alternative text word for word; the browser test compares the two and
  // counts a difference as a missing caption.
  page.Element("figcaption", caption);
  page.End();
}

// ---- The judged models ------------------------------------------------------

// The model of `table` among a program's judged models: the one of the same
// place when there is one per table, else the only one.
const ModelJudgement* ModelOf(const ProgramReport& p, std::size_t table) {
  // With three tables and three models, table 1 gets model 1; with two tables and one model, both
  // get that model. The caller passes an index below p.tables.size(). The pointer leads into the
  // report and is valid as long as the report is unchanged.
  const auto& models = p.judgement.models;
  if (models.empty()) return nullptr;
  return models.size() == p.tables.size() ? &models[table] : &models.front();
}

// Accepts a null model, so the result of ModelOf can be passed straight in. The match is on the
// exact name; a table row whose name differs from the judged parameter's gets null and shows
// dashes.
const ParameterJudgement* ParameterOf(const ModelJudgement* model, const std::string& name) {
  if (model == nullptr) return nullptr;
  for (const ParameterJudgement& parameter : model->parameters) {
    if (parameter.name == name) return &parameter;
  }
  return nullptr;
}

// Decides the one-word verdict in the summary and in data-verdict. VerdictSentence does not call
// it but runs its own three tests to name the reasons, so the criteria must agree or the word and
// the sentence contradict each other.
bool ResidualsWhite(const ModelJudgement& j) {
  return sysid::ResidualsWhite(j.autocorrelation, j.cross_correlation, j.ljung_box);
}

std::string VerdictWord(const ModelJudgement& j) { return ResidualsWhite(j) ? "white" : "not white"; }

// Takes a value that is already in percent, not a fraction: 93.46 gives "93.5 %". A caller holding
// a ratio multiplies by 100 first, as WriteSummary does.
std::string Percent(double value) { return StrFormat("%.1f %%", value); }

std::string FitsSentence(const ModelJudgement& j) {
  // The c_str() pointers belong to temporaries that live until the end of this full expression, so
  // they must not be taken out into variables of their own.
  return StrFormat(
      "On the validation record the model's simulated output fits the measured output by %s (the true "
      "model's: %s), its one-step prediction by %s (the true model's: %s).",
      Percent(j.fit_simulated).c_str(), Percent(j.true_fit_simulated).c_str(), Percent(j.fit_predicted).c_str(),
      Percent(j.true_fit_predicted).c_str());
}

std::string VerdictSentence(const ModelJudgement& j) {
  const CorrelationTest& a = j.autocorrelation;
  const CorrelationTest& x = j.cross_correlation;
  std::vector<std::string> reasons;
  // The reasons are gathered first and joined later, so that any combination of the three tests
  // reads as one sentence.
  if (TooManyOutside(a)) reasons.push_back("they are correlated with their own past");
  if (TooManyOutside(x)) reasons.push_back("they are correlated with the input");
  if (j.ljung_box.p_value < 0.01) reasons.push_back("Ljung-Box's p is below 0.01");
  std::string verdict = "so the prediction errors are white and uncorrelated with the input, as a right model's are";
  if (!reasons.empty()) {
    verdict = "so the prediction errors are not white noise: " + reasons.front();
    // Puts " and " before the last reason and ", " before those in between: three reasons read "A,
    // B and C", two read "A and B".
    for (std::size_t i = 1; i < reasons.size(); ++i) verdict += (i + 1 < reasons.size() ? ", " : " and ") + reasons[i];
  }
  // A doubled %% prints one percent sign. The band narrows with the record length: for N = 1000 it
  // is 2.58/31.62, about 0.082.
  return StrFormat(
      "Of the prediction errors' autocorrelation %d of %d lags, and of their cross-correlation with the input "
      "%d of %d lags, lie outside the 99 %% band ±%s (2.58/√N; more than one in twenty is not chance); the "
      "Ljung-Box Q = %s with %d degrees of freedom has p = %s, %s.",
      a.outside, a.tested, x.outside, x.tested, ShowNumber(a.band).c_str(), ShowNumber(j.ljung_box.statistic).c_str(),
      j.ljung_box.degrees_of_freedom, ShowNumber(j.ljung_box.p_value).c_str(), verdict.c_str());
}

// One side of a difference equation: sum of coefficient * signal(t - lag),
// `leading` (1 at lag 0) first when there is one.
struct Term {
  double coefficient;
  // Borrowed, not copied: it points to a literal or into the caller's string, which has to live
  // until the terms are written.
  const char* signal;
  // Samples back in time; 0 means the present one and is printed as a plain t.
  int lag;
};

// The place in the list gives the lag: {-1.5, 0.7} for "y" with first_lag 1 becomes -1.5 y(t-1)
// and 0.7 y(t-2). An empty list gives no terms.
std::vector<Term> Terms(const std::vector<double>& coefficients, const char* signal, int first_lag) {
  std::vector<Term> terms;
  for (std::size_t i = 0; i < coefficients.size(); ++i) {
    terms.push_back({coefficients[i], signal, first_lag + static_cast<int>(i)});
  }
  return terms;
}

void Math(Page& page, const char* element, const std::string& text) { page.Element(element, text); }

// The sign becomes an operator of its own and the number is printed as a magnitude, so 1, -1.5 and
// 0.7 at lags 0, 1 and 2 read y(t) − 1.5 y(t−1) + 0.7 y(t−2) and no "+ −" can appear. A positive
// first term gets no sign.
void WriteTerms(Page& page, const std::vector<Term>& terms) {
  bool first = true;
  for (const Term& term : terms) {
    const bool negative = term.coefficient < 0.0;
    if (!first || negative) Math(page, "mo", negative ? "−" : "+");
    // A factor of exactly one is left out, as in written mathematics; its sign has already been
    // printed above.
    if (term.coefficient != 1.0 && term.coefficient != -1.0) {
      Math(page, "mn", ShowNumber(std::fabs(term.coefficient)));
      Math(page, "mo", "\u2062");  // invisible times
    }
    Math(page, "mi", term.signal);
    Math(page, "mo", "(");
    Math(page, "mi", "t");
    if (term.lag > 0) {
      Math(page, "mo", "−");
      Math(page, "mn", std::to_string(term.lag));
    }
    Math(page, "mo", ")");
    first = false;
  }
}

// A y = B u + C e as a difference equation in MathML.
void WriteEquation(Page& page, const EquationErrorPlant& plant, const std::string& noise,
                   const std::string& label) {
  page.Start("math", {{"xmlns", "http://www.w3.org/1998/Math/MathML"}, {"display", "block"},
                      {"data-model", label}});
  page.Start("mrow");
  // The present output has the fixed coefficient 1 and is not stored in plant.a, whose first entry
  // belongs to lag 1, so it is put in front here.
  std::vector<Term> left = {{1.0, "y", 0}};
  for (const Term& t : Terms(plant.a, "y", 1)) left.push_back(t);
  WriteTerms(page, left);
  Math(page, "mo", "=");
  // The first entry of plant.b also belongs to lag 1: the input acts on the output one sample
  // later at the earliest.
  std::vector<Term> right = Terms(plant.b, "u", 1);
  // The present noise has the fixed coefficient 1, like y(t) on the left. With an empty plant.c
  // the equation ends with this term.
  right.push_back({1.0, noise.c_str(), 0});
  for (const Term& t : Terms(plant.c, noise.c_str(), 1)) right.push_back(t);
  WriteTerms(page, right);
  page.End();
  page.End();
}

// Writes exactly two equations per model, the truth and the estimate. The browser test counts the
// math elements and expects twice the number of judged models, 2 * 12 = 24 with the dialogs built,
// so another equation here changes that count.
void WriteModel(Page& page, const ModelJudgement& j) {
  page.Start("div", {{"class", "model"}, {"data-model", j.model}});
  page.Element("h4", j.model);
  page.Element("p", "The true plant, e(t) white noise:");
  page.Start("div", {{"class", "wide"}});
  WriteEquation(page, j.truth, "e", "truth");
  page.End();
  page.Element("p", "The estimated model, ε(t) its prediction error:");
  page.Start("div", {{"class", "wide"}});
  // The estimate's noise is written ε because it is a computed prediction error, not the plant's
  // own noise e.
  WriteEquation(page, j.estimate, "ε", "estimate");
  page.End();
  page.End();
}

void WriteConditions(Page& page, const results::ProgramJudgement& judgement) {
  page.Element("h3", "Conditions of the run");
  page.Start("ul", {{"class", "conditions"}});
  for (const std::string& sentence : judgement.conditions) page.Element("li", sentence);
  page.End();
  if (!judgement.commands.empty()) {
    page.Element("p", "The demonstration made the records with:");
    std::string commands;
    // Each command gets its own "$ " prompt, and all but the first a line end before it, so the
    // block has no blank line at either end.
    for (const std::string& command : judgement.commands) commands += (commands.empty() ? "$ " : "\n$ ") + command;
    page.Element("pre", commands, {{"class", "command conditions"}});
  }
}

void WriteValidation(Page& page, const ModelJudgement& j) {
  // The attributes carry the values with 17 significant digits, enough to read back the same
  // double, while the sentences below round them. A program reading the page should take the
  // attributes, not the prose.
  page.Start("div", {{"class", "validation"},
                     {"data-model", j.model},
                     {"data-fit-simulated", StrFormat("%.17g", j.fit_simulated)},
                     {"data-fit-predicted", StrFormat("%.17g", j.fit_predicted)},
                     {"data-true-fit-simulated", StrFormat("%.17g", j.true_fit_simulated)},
                     {"data-true-fit-predicted", StrFormat("%.17g", j.true_fit_predicted)},
                     {"data-ljung-box-q", StrFormat("%.17g", j.ljung_box.statistic)},
                     {"data-ljung-box-dof", std::to_string(j.ljung_box.degrees_of_freedom)},
                     {"data-ljung-box-p", StrFormat("%.17g", j.ljung_box.p_value)},
                     {"data-verdict", VerdictWord(j)}});
  page.Element("h4", "Validation: " + j.model);
  page.Element("p", FitsSentence(j), {{"class", "fits"}});
  page.Element("p", VerdictSentence(j), {{"class", "verdict"}});
  if (!j.lesson.empty()) page.Element("p", j.lesson, {{"class", "lesson"}});
  page.End();
}

// The largest |error| / |truth| of the tables' rows with a non-zero truth.
std::optional<double> LargestRelativeError(const ProgramReport& p) {
  // Stays empty when no row has a non-zero truth, so that "nothing to compare" differs from an
  // error of zero.
  std::optional<double> largest;
  for (const EstimateTable& table : p.tables) {
    for (const Comparison& row : table.rows) {
      // A zero truth is left out because the ratio would be a division by zero. For a truth of
      // -0.5 and an error of 0.02 the ratio is 0.02 / 0.5 = 0.04, which the summary shows as "4.0
      // %".
      if (row.truth != 0.0) largest = std::max(largest.value_or(0.0), row.error / std::fabs(row.truth));
    }
  }
  return largest;
}

void WriteSummary(Page& page, const DemoReport& report) {
  page.Start("div", {{"class", "wide"}});
  page.Start("table", {{"id", "summary"}});
  // The number of programs is fixed wording, here and in ProgramsSentence, and is not taken from
  // report.programs; a change to the suite has to change both texts.
  page.Element("caption", "All twelve programs: the largest absolute error of the estimates against "
                          "the true values (for the two transforms, the round-trip check) and the largest "
                          "relative one, the simulated fit of each judged model on its validation record "
                          "with the verdict on its residuals, and the time the program's runs took.");
  page.Start("thead");
  page.Start("tr");
  // Nine headings; each row below writes nine cells in this same order, with "-" where there is
  // nothing to show, so the columns stay aligned.
  for (const char* heading : {"program", "method", "estimated", "largest |error|", "largest relative error",
                              "validation fit", "residuals", "run time", "status"}) {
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
    // The cell shows a rounded number and data-error the full one. An empty data-error means there
    // was no error to report, which a reader must not take for 0.
    page.Element("td", ErrorText(p),
                 {{"class", "number"}, {"data-error", largest ? StrFormat("%.17g", *largest) : ""}});
    const std::optional<double> largest_relative = LargestRelativeError(p);
    // A round-trip check compares a signal with its own reconstruction rather than estimates with
    // parameters, so its relative error is shown as "-" even when one could be computed.
    const bool relative = largest_relative.has_value() && !p.round_trip;
    const double relative_error = largest_relative.value_or(0.0);
    page.Element("td", relative ? Percent(100.0 * relative_error) : "-",
                 {{"class", "number"}, {"data-relative-error", relative ? StrFormat("%.17g", relative_error) : ""}});
    std::string fits, verdicts;
    // Both lists are built in one pass, so the second fit and the second verdict of a row belong
    // to the same model.
    for (const ModelJudgement& j : p.judgement.models) {
      fits += (fits.empty() ? "" : ", ") + Percent(j.fit_simulated);
      verdicts += (verdicts.empty() ? "" : ", ") + VerdictWord(j);
    }
    page.Element("td", fits.empty() ? "-" : fits, {{"class", "number fit"}});
    page.Element("td", verdicts.empty() ? "-" : verdicts, {{"class", "verdict"}});
    page.Element("td", Seconds(p.Seconds()), {{"class", "number"}});
    // Follows the order of StatusText, failure before skip, so the reason fits the word printed in
    // front of it.
    const std::string reason = !p.ok() ? ": " + p.failure : p.skipped.empty() ? "" : ": " + p.skipped;
    page.Element("td", StatusText(p) + reason, {{"class", "status-" + StatusText(p)}});
    page.End();
  }
  page.End();
  page.End();
  page.End();
}

// `model`: the judged model of the table's estimates, or none.
void WriteTable(Page& page, const EstimateTable& table, const ModelJudgement* model) {
  page.Start("div", {{"class", "wide"}});
  page.Start("table", {{"class", "estimates"}});
  page.Element("caption", table.caption);
  page.Start("tr");
  std::vector<std::string> headings = {"parameter", table.truth_heading, table.estimate_heading,
                                       table.error_heading};
  // The two extra headings depend on the same condition as the two extra cells in each row; change
  // both together.
  if (model != nullptr) headings.insert(headings.end(), {"±2σ", "truth within 2σ"});
  for (const std::string& heading : headings) page.Element("th", heading);
  page.End();
  for (const Comparison& row : table.rows) {
    page.Start("tr");
    page.Element("td", row.name);
    page.Element("td", ShowNumber(row.truth), {{"class", "number"}});
    // The estimate is already text and is shown as it stands, while the truth and the error are
    // numbers formatted here.
    page.Element("td", row.estimate, {{"class", "number"}});
    page.Element("td", ShowNumber(row.error), {{"class", "number"}, {"data-error", StrFormat("%.17g", row.error)}});
    if (model != nullptr) {
      const ParameterJudgement* parameter = ParameterOf(model, row.name);
      // A row without a judged parameter, or a singular model, has no usable standard error. Two
      // dashes still fill the two columns.
      if (parameter == nullptr || model->singular) {
        page.Element("td", "-", {{"class", "number"}});
        page.Element("td", "-");
      } else {
        // Shows two standard errors but stores one: 0.013 appears as ±0.026, with 0.013 in
        // data-standard-error.
        page.Element("td", "±" + ShowNumber(2.0 * parameter->standard_error),
                     {{"class", "number two-sigma"},
                      {"data-standard-error", StrFormat("%.17g", parameter->standard_error)}});
        page.Element("td", parameter->within_two_sigma ? "yes" : "no",
                     {{"class", "within"}, {"data-within", parameter->within_two_sigma ? "true" : "false"}});
      }
    }
    page.End();
  }
  page.End();
  page.End();
  if (!table.note.empty()) page.Element("p", table.note);
}

void WriteSection(Page& page, const std::filesystem::path& folder, const ProgramReport& p) {
  // The id is the target of the program's link in the summary table.
  page.Start("section", {{"id", p.Anchor()}, {"data-status", StatusText(p)}});
  page.Start("h2");
  page.Text(p.name + " ");
  page.Element("span", StatusText(p), {{"class", "status-" + StatusText(p)}});
  page.End();
  // A failed or skipped program still gets the rest of its section; each part below copes with
  // empty lists by itself.
  if (!p.ok()) page.Element("p", "Failed: " + p.failure, {{"class", "failure"}});
  if (!p.skipped.empty()) page.Element("p", "Skipped: " + p.skipped + ".", {{"class", "skipped"}});
  page.Element("p", p.explanation);
  page.Element("p", "Method: " + p.method + ". Estimated: " + p.estimated + ".");
  if (!p.judgement.models.empty()) {
    page.Element("h3", "The model");
    for (const ModelJudgement& j : p.judgement.models) WriteModel(page, j);
    WriteConditions(page, p.judgement);
  }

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
        // Links are relative to the demonstration's folder, where each program has a subfolder of
        // its own name.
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
    // A long output folds: its first lines show the run went, the rest opens on a click.
    const auto lines = std::count(run.console.begin(), run.console.end(), '\n');
    if (lines > kFoldedLines) {
      page.Start("details", {{"class", "folded"}});
      page.Element("summary", StrFormat("%td lines, folded: open them here, or read the file linked above", lines));
      page.Element("pre", run.console, {{"class", "console"}});
      page.End();
    } else {
      // An empty output gets a visible word, since an empty box would look like a fault of the
      // page.
      page.Element("pre", run.console.empty() ? "(nothing)" : run.console, {{"class", "console"}});
    }
  }

  page.Element("h3", p.round_trip ? "Round-trip check" : "True values and estimates");
  if (p.tables.empty()) page.Element("p", "No estimates could be read.");
  // Passes the index along with the table because ModelOf pairs tables and models by position.
  for (std::size_t i = 0; i < p.tables.size(); ++i) WriteTable(page, p.tables[i], ModelOf(p, i));
  // Separate from p.failure: a program can have run well and still have models that could not be
  // judged.
  if (!p.judgement.failure.empty()) {
    page.Element("p", "The models could not be judged: " + p.judgement.failure + ".", {{"class", "failure"}});
  }
  if (!p.judgement.models.empty()) {
    page.Element("h3", "Validation");
    for (const ModelJudgement& j : p.judgement.models) WriteValidation(page, j);
  }

  if (!p.figures.empty()) {
    page.Element("h3", "Figures");
    for (const std::string& figure : p.figures) {
      // The figure tool's figures/ say what they show; a program's own
      // picture is what its dialog draws of the run.
      WriteFigure(page, folder, figure, p.name + "'s own picture of its run, as its dialog draws it");
    }
  }

  page.Element("h3", "Files");
  page.Start("ul", {{"class", "files"}});
  for (const FolderFile& file : p.files) {
    page.Start("li");
    // Links to the name on disk but shows the file's own name, as the two can differ.
    page.Link(RelativeLink(p.name + "/" + file.disk_name), file.name);
    // Either ending closes the bracket opened in the format string.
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
    // A failed program is not counted as skipped too, so no program is counted twice.
    skipped += p.ok() && !p.skipped.empty();
  }
  if (failed > 0) return "Some programs failed: see their rows.";
  // With 12 programs and 3 skipped this reads "9 programs ran; 3 are not in this build."
  if (skipped > 0) return StrFormat("%d programs ran; %d are not in this build.", int(report.programs.size()) - skipped, skipped);
  return "All twelve programs ran.";
}

// A failure outranks everything else, even for an experiment that did not run.
std::string LabStatus(const LabExperiment& e) { return !e.ok() ? "failed" : e.ran ? "ok" : "not run"; }

std::string LabStatusClass(const LabExperiment& e) {
  // "not run" contains a space, which would split it into two class names, so the class is mapped
  // separately and shares the style of a skipped program.
  return !e.ok() ? "status-failed" : e.ran ? "status-ok" : "status-skipped";
}

// A cell of a summary CSV: a number to six significant digits when that is
// shorter than the file's 17, else the text as the file writes it.
std::string LabCell(const std::string& text, bool* number) {
  double value = 0.0;
  *number = ParseSignalNumber(text, NumberKind::kReal, &value);
  if (!*number) return text;
  const std::string shown = ShowNumber(value);
  // Strictly shorter: "12" stays "12", while a long decimal such as "0.12345678901234567" is shown
  // as "0.123457".
  return shown.size() < text.size() ? shown : text;
}

void WriteLabExperiment(Page& page, const std::filesystem::path& folder, const LabExperiment& e) {
  page.Start("section", {{"id", e.Anchor()}, {"data-status", LabStatus(e)}, {"class", "lab"}});
  page.Start("h3");
  page.Text("sysid-lab " + e.name + " ");
  page.Element("span", LabStatus(e), {{"class", LabStatusClass(e)}});
  page.End();
  if (!e.ok()) page.Element("p", "Failed: " + e.failure + ".", {{"class", "failure"}});
  page.Element("p", e.question);
  for (const std::string& note : e.notes) page.Element("p", note, {{"class", "lab-note"}});
  // An experiment that did not run still gets a section, because its row in the laboratory table
  // links here.
  if (!e.ran) {
    page.Element("p", "This demonstration did not run it: lab/ holds none of its files (" + e.name +
                          "_runs.csv, " + e.name + "_summary.csv, " + e.name + "_settings.txt).");
    // Closes the section before the early return; without it everything that follows would be
    // nested inside this one.
    page.End();
    return;
  }
  if (!e.settings.empty()) {
    page.Element("h4", "The command that repeats it");
    // The settings file: the command line first, then what it implies (the seeds).
    std::string command;
    for (const std::string& line : e.settings) {
      // A line that starts with the tool's name is shown as a command after "$ ", any other as a
      // comment after "# ". The position 0 given to rfind makes it test just the start of the
      // line.
      command += std::string(command.empty() ? "" : "\n") + (line.rfind("sysid-lab ", 0) == 0 ? "$ " : "# ") + line;
    }
    page.Element("pre", command, {{"class", "command"}});
    page.Element("p", "It writes its files into the current folder; --out FOLDER writes them elsewhere.");
  }
  if (!e.rows.empty()) {
    page.Start("div", {{"class", "wide"}});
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
          // data-value keeps the cell exactly as the file has it, so the rounding for display
          // loses nothing.
          page.Element("td", shown, {{"class", "number"}, {"data-value", cell}});
        } else {
          page.Element("td", shown, {{"data-value", cell}});
        }
      }
      page.End();
    }
    page.End();
    page.End();
  }
  if (!e.figures.empty()) {
    page.Element("h4", "Figures");
    for (const std::string& figure : e.figures) {
      WriteFigure(page, folder, figure, "A figure of the experiment " + e.name + " of sysid-lab");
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

void WriteLab(Page& page, const std::filesystem::path& folder, const std::vector<LabExperiment>& lab) {
  page.Start("section", {{"id", "laboratory"}});
  page.Element("h2", "Laboratory");
  page.Element("p", "The laboratory tool sysid-lab runs the suite's estimators on many seeded noise "
                    "records and writes, per experiment, one line per run (EXPERIMENT_runs.csv), the "
                    "statistics over the runs (EXPERIMENT_summary.csv) and the command line that "
                    "repeats it exactly (EXPERIMENT_settings.txt) into lab/.");
  page.Start("div", {{"class", "wide"}});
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
  page.End();
  // A second pass over the same list, so that the table of all experiments stands before the first
  // detailed section.
  for (const LabExperiment& e : lab) WriteLabExperiment(page, folder, e);
  page.End();
}

}  // namespace

std::string RelativeLink(const std::string& relative) {
  const QByteArray bytes(relative.data(), static_cast<qsizetype>(relative.size()));
  // The slash is exempted so that folders stay separate parts of the link: "a b/c#1.png" becomes
  // "a%20b/c%231.png". A percent sign is encoded as well, so an already encoded link passed
  // through again would no longer lead to its file.
  const QByteArray link = bytes.toPercentEncoding("/");
  return link.toStdString();
}

std::string ReportPage(const DemoReport& report) {
  QByteArray out;
  Page page(&out);
  QXmlStreamWriter& w = page.writer();
  // Has to come before the html element; without a doctype browsers fall back to quirks mode and
  // lay the page out differently.
  w.writeDTD(QStringLiteral("<!DOCTYPE html>"));
  w.writeCharacters(QStringLiteral("\n"));
  page.Start("html", {{"lang", "en"}});
  page.Start("head");
  // Stands first in the head because browsers look for the encoding in the first 1024 bytes, and
  // the page holds characters such as ± and ε.
  page.Void("meta", {{"charset", "utf-8"}});
  // Makes a phone lay the page out at its own width instead of shrinking a desktop-wide layout.
  page.Void("meta", {{"name", "viewport"}, {"content", "width=device-width, initial-scale=1"}});
  page.Element("title", "System identification suite: the demonstration");
  page.Start("style");
  // Read as Latin-1, so the style sheet should keep to ASCII; a UTF-8 character in it would turn
  // into several wrong ones.
  page.Raw(QString::fromLatin1(kPageStyle));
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
  // The link here and the section at the end depend on the same condition, so the link is not
  // written without its target.
  if (report.lab) {
    page.Start("p");
    page.Text("Below the programs: the ");
    page.Link("#laboratory", "laboratory");
    page.Text(", the experiments of sysid-lab over many noise records.");
    page.End();
  }
  for (const ProgramReport& p : report.programs) WriteSection(page, report.folder, p);
  if (report.lab) WriteLab(page, report.folder, *report.lab);
  page.End();
  page.End();
  // Ends the document, closing any element still open, so the bytes are complete before they are
  // copied out.
  w.writeEndDocument();
  return out.toStdString();
}

bool WriteReportPage(const DemoReport& report, const std::filesystem::path& page) {
  // The whole page is built in memory before the file is replaced, and the result of
  // ReplaceFileWhole is handed to the caller unchanged.
  return ReplaceFileWhole(page, ReportPage(report));
}

}  // namespace sysid::report
