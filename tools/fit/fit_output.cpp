// The outputs of a fit: the summary, fit.json and the page fit.html.
#include <cmath>
#include <numbers>

#include "fit.h"
#include "json_writer.h"
#include "page_style.h"
#include "text.h"

namespace sysid::fit {
namespace {

// Turns a finished FitRun into three strings: a plain text summary, a JSON document and an HTML
// page; writing them out is left to the caller. EquationTerms lays theta out as signed terms of
// the two sides of the difference equation, from which SideText makes plain text and MathSide
// makes MathML. The text and the page share the wording of the data source, the order search and
// the residual verdict, and the page ends with the whole summary. They print estimates through G,
// which rounds and shows NaN and infinities alike as "nan", while the JSON hands its doubles to
// JsonWriter unrounded.
std::string G(double value, int digits = 6) {
  if (!std::isfinite(value)) return "nan";
  return StrFormat("%.*g", digits, value);
}

// The result is raw text: paths and column names may hold characters such as & or <, so the page
// passes it through Escape.
std::string SourceText(const FitRun& run) {
  const DataSource& s = run.request.source;
  if (s.IsTable()) return s.table.string() + " (u: " + run.shape.input_name + ", y: " + run.shape.output_name + ")";
  return s.input_file.string() + " (u) and " + s.output_file.string() + " (y)";
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point here
// when Criterion grows. The empty string after it is reached only by a value outside the
// enumerators.
std::string CriterionTitle(Criterion c) {
  switch (c) {
    case Criterion::kAic: return "the AIC order recursion";
    case Criterion::kFTest: return "the F-test";
    case Criterion::kPureAic: return "pure AIC over every (na, nb)";
  }
  return "";
}

// One side of the difference equation as text: "y(t) - 1.5 y(t-1)".
struct Term {
  // Keeps its sign; the formatters print the magnitude and turn the sign into the operator in
  // front of it.
  double coefficient;
  std::string signal;
  int lag;
};

std::string Signal(const std::string& name, int lag) {
  return lag == 0 ? name + "(t)" : name + "(t-" + std::to_string(lag) + ")";
}

std::string SideText(const std::vector<Term>& terms, const std::string& leading) {
  std::string text = leading;
  for (const Term& t : terms) {
    // The sign bit also catches negative zero, which prints as "- 0"; the magnitude goes through
    // fabs so that the sign is not written twice.
    const bool negative = std::signbit(t.coefficient);
    const std::string magnitude = G(std::fabs(t.coefficient));
    if (text.empty()) {
      text = (negative ? "-" : "") + magnitude + " " + Signal(t.signal, t.lag);
    } else {
      text += (negative ? " - " : " + ") + magnitude + " " + Signal(t.signal, t.lag);
    }
  }
  return text;
}

// The unweighted y(t) and e(t) are in neither list; the callers add them as literal text.
struct Sides {
  std::vector<Term> left, right;
};

// Theta must hold at least na + nb + nc values, in the order a, b, c, as the indexing is
// unchecked. The a values need no sign change because their terms stay on the left beside y(t).
// With na = 2, nb = 2, nc = 1 and nk = 3, theta[2] weighs u(t-3), theta[3] weighs u(t-4) and
// theta[4] weighs e(t-1).
Sides EquationTerms(const FitRun& run) {
  const Orders& o = run.request.settings.orders;
  const std::vector<double>& theta = run.estimate.theta;
  Sides sides;
  for (int i = 0; i < o.na; ++i) sides.left.push_back({theta[i], "y", i + 1});
  for (int j = 0; j < o.nb; ++j) sides.right.push_back({theta[o.na + j], "u", o.nk + j});
  for (int l = 0; l < o.nc; ++l) sides.right.push_back({theta[o.na + o.nb + l], "e", l + 1});
  return sides;
}

std::string EquationText(const FitRun& run) {
  const Sides sides = EquationTerms(run);
  std::vector<Term> input, noise;
  // Inputs and lagged noise are separated so that the bare e(t) can stand between them.
  for (const Term& t : sides.right) (t.signal == "u" ? input : noise).push_back(t);
  std::string right = SideText(input, "");
  right += " + e(t)";
  // What is built so far becomes the leading text, so the first noise term gets a spaced operator
  // like the later ones.
  if (!noise.empty()) right = SideText(noise, right);
  return SideText(sides.left, "y(t)") + " = " + right;
}

// The verdict word comes from run.white as already decided; the counts beside it are only reported
// and are not weighed again here.
std::string VerdictText(const FitRun& run) {
  const CorrelationTest& a = run.autocorrelation;
  const CorrelationTest& x = run.cross_correlation;
  return StrFormat("%s (autocorrelation: %d of %d lags outside the 99 %% band ±%s; cross-correlation with the input: %d of %d; "
                   "Ljung-Box Q = %s, %d degrees of freedom, p = %s)",
                   run.white ? "white, uncorrelated with the input" : "not white", a.outside, a.tested,
                   G(a.band, 3).c_str(), x.outside, x.tested, G(run.ljung_box.statistic, 4).c_str(),
                   run.ljung_box.degrees_of_freedom, G(run.ljung_box.p_value, 3).c_str());
}

// The recursion and the F-test try equal orders only, so one number names their choice; pure AIC
// picks na and nb independently and needs the pair.
std::string SearchLine(const OrderSearch& s) {
  const std::string chosen = s.criterion == Criterion::kPureAic
                                 ? "(na, nb) = (" + std::to_string(s.na) + ", " + std::to_string(s.nb) + ")"
                                 : "order " + std::to_string(s.na);
  return chosen + " by " + CriterionTitle(s.criterion) + ": " + s.reason;
}

const char* ValueName(Criterion c) { return c == Criterion::kFTest ? "F statistic" : "AIC"; }

// Apply exactly once to raw text: a second pass would turn "&lt;" into "&amp;lt;". Multi-byte
// UTF-8 such as ± passes through unchanged, as only ASCII characters are replaced. The single
// quote is left alone, so attributes filled with the result must use double quotes.
std::string Escape(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// A side of the equation in MathML.
std::string MathSide(const std::vector<Term>& terms, const std::string& leading) {
  std::string m = leading;
  // The signal name goes in unescaped, which holds because EquationTerms supplies only "y", "u"
  // and "e".
  const auto signal = [](const Term& t) {
    return "<mi>" + t.signal + "</mi><mo>(</mo><mi>t</mi><mo>&#x2212;</mo><mn>" + std::to_string(t.lag) +
           "</mn><mo>)</mo>";
  };
  for (const Term& t : terms) {
    const bool negative = std::signbit(t.coefficient);
    // A plus is written only when something precedes it, so a side that opens with a positive term
    // has no operator, while a negative one always gets its minus.
    if (!m.empty() || negative) m += negative ? "<mo>&#x2212;</mo>" : "<mo>+</mo>";
    // The entity U+2062 is the invisible times sign, which marks the number and the signal as a
    // product without showing a symbol.
    m += "<mn>" + G(std::fabs(t.coefficient)) + "</mn><mo>&#x2062;</mo>" + signal(t);
  }
  return m;
}

// Cells are escaped here, so callers pass raw text; markup in a cell would appear literally. The
// first column is the row's label and goes without the "number" class that the others carry.
std::string Row(const std::vector<std::string>& cells, bool header = false) {
  std::string row = "<tr>";
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (header) {
      row += "<th>" + Escape(cells[i]) + "</th>";
    } else {
      row += (i == 0 ? "<td>" : "<td class=\"number\">") + Escape(cells[i]) + "</td>";
    }
  }
  return row + "</tr>\n";
}

}  // namespace

// Labels are padded to eleven columns, and continuation lines start with eleven spaces to line up
// with them. The page shows this text in a pre element, so the alignment matters there too.
std::string SummaryText(const FitRun& run) {
  const FitRequest& r = run.request;
  const Orders& o = r.settings.orders;
  std::string s;
  s += "Data       " + SourceText(run) + ": " + std::to_string(run.shape.samples) + " samples, sample time " +
       G(r.sample_time) + "\n";
  if (!run.shape.note.empty()) s += "           " + run.shape.note + "\n";
  // Without a separate file, the validation part follows directly after the estimation part of the
  // same record: 700 estimation and 300 validation samples read "samples 700 .. 999". A separate
  // file has its own numbering, so only its sample count is given.
  const std::string validated =
      r.validation_file.empty()
          ? "samples " + std::to_string(run.estimation_samples) + " .. " +
                std::to_string(run.estimation_samples + run.validation_samples - 1)
          : r.validation_file.string() + " (" + std::to_string(run.validation_samples) + " samples)";
  s += "Model      " + o.Name() + " by " + MethodTitle(r.settings.method) + ", fitted on samples 0 .. " +
       std::to_string(run.estimation_samples - 1) + " (" + std::to_string(run.estimate.rows) + " rows), judged on " +
       validated + "\n";
  if (run.search) {
    s += "Order      " + SearchLine(*run.search) + "\n";
    s += StrFormat("           %-8s %-16s %s\n", "na, nb", "loss", ValueName(run.search->criterion));
    for (const OrderTried& t : run.search->tried) {
      s += StrFormat("           %-8s %-16s %s\n", (std::to_string(t.na) + ", " + std::to_string(t.nb)).c_str(),
                     G(t.loss).c_str(), G(t.value).c_str());
    }
  }
  s += "Equation   " + EquationText(run) + "\n";
  s += "Estimates  (±2σ: two standard errors)\n";
  const std::vector<std::string> names = ParameterNames(o);
  const std::vector<double>& se = run.estimate.uncertainty.standard_errors;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // There may be fewer standard errors than parameters; a missing one prints as "nan" instead of
    // being read past the end.
    const double two_sigma = i < se.size() ? 2.0 * se[i] : NAN;
    s += StrFormat("           %-4s %12s ± %s\n", names[i].c_str(), G(run.estimate.theta[i]).c_str(),
                   G(two_sigma, 3).c_str());
  }
  s += "Noise      variance " + G(run.estimate.uncertainty.noise_variance) + "; condition number " +
       G(run.estimate.condition, 3) + "\n";
  s += "Fit        simulated " + StrFormat("%.1f %%", run.fit_simulated) + ", one-step predicted " +
       StrFormat("%.1f %%", run.fit_predicted) + " (on the validation part)\n";
  s += "Residuals  " + VerdictText(run) + "\n";
  return s;
}

// Keys that apply only to some runs are left out instead of being written empty, so readers must
// treat the forgetting factor, the window, the order search and either form of data source as
// optional.
std::string FitJson(const FitRun& run) {
  const FitRequest& r = run.request;
  const Orders& o = r.settings.orders;
  JsonWriter j;
  j.BeginObject();
  j.Key("settings").BeginObject();
  if (r.source.IsTable()) {
    j.Key("data").String(r.source.table.string());
    j.Key("input").String(run.shape.input_name);
    j.Key("output").String(run.shape.output_name);
  } else {
    j.Key("input_file").String(r.source.input_file.string());
    j.Key("output_file").String(r.source.output_file.string());
  }
  j.Key("sample_time").Number(r.sample_time);
  // The enumerator is the index, so kMethodNames must keep the order of Method; kCriterionNames
  // depends on Criterion in the same way below.
  j.Key("method").String(kMethodNames[static_cast<int>(r.settings.method)]);
  if (r.settings.method == Method::kRls) j.Key("forgetting").Number(r.settings.lambda);
  if (r.settings.method == Method::kWindow) j.Key("window").Integer(r.settings.window);
  j.Key("na").Integer(o.na).Key("nb").Integer(o.nb).Key("nc").Integer(o.nc).Key("nk").Integer(o.nk);
  // The two keys differ in kind: "validate" is a number, the fraction requested, and "validation"
  // is a path.
  if (r.validation_file.empty()) {
    j.Key("validate").Number(r.validate_fraction);
  } else {
    j.Key("validation").String(r.validation_file.string());
  }
  j.EndObject();
  j.Key("record").BeginObject();
  j.Key("samples").Integer(run.shape.samples);
  j.Key("estimation_samples").Integer(run.estimation_samples);
  j.Key("estimation_rows").Integer(run.estimate.rows);
  j.Key("validation_samples").Integer(run.validation_samples);
  j.EndObject();
  if (run.search) {
    const OrderSearch& s = *run.search;
    j.Key("order_search").BeginObject();
    j.Key("criterion").String(kCriterionNames[static_cast<int>(s.criterion)]);
    j.Key("max_order").Integer(s.max_order);
    j.Key("rows").Integer(s.rows);
    j.Key("tried").BeginArray();
    for (const OrderTried& t : s.tried) {
      j.BeginObject().Key("na").Integer(t.na).Key("nb").Integer(t.nb).Key("loss").Number(t.loss);
      // The key changes with the criterion, as the same field holds either an F statistic or an
      // AIC. At order 1 the F statistic is NaN.
      j.Key(s.criterion == Criterion::kFTest ? "f_statistic" : "aic").Number(t.value).EndObject();
    }
    j.EndArray();
    j.Key("na").Integer(s.na).Key("nb").Integer(s.nb);
    j.Key("reason").String(s.reason);
    j.EndObject();
  }
  j.Key("model").BeginObject();
  j.Key("name").String(o.Name());
  j.Key("title").String(o.Name() + " by " + MethodTitle(r.settings.method));
  j.Key("equation").String(EquationText(run));
  // The polynomials come from run.model but the equation text from theta, so both must describe
  // the same estimate.
  j.Key("a").Numbers(run.model.a).Key("b").Numbers(run.model.b).Key("c").Numbers(run.model.c);
  j.EndObject();
  const std::vector<std::string> names = ParameterNames(o);
  const EstimateUncertainty& u = run.estimate.uncertainty;
  j.Key("parameters").BeginArray();
  for (std::size_t i = 0; i < names.size(); ++i) {
    j.BeginObject().Key("name").String(names[i]).Key("estimate").Number(run.estimate.theta[i]);
    j.Key("standard_error").Number(i < u.standard_errors.size() ? u.standard_errors[i] : NAN).EndObject();
  }
  j.EndArray();
  j.Key("covariance").BeginArray();
  const std::size_t p = names.size();
  // The covariance is stored row by row; with p = 3, row 1 is elements 3 to 5. If its size is not
  // p * p, the loop never runs and the array stays empty.
  for (std::size_t i = 0; i < p && u.covariance.size() == p * p; ++i) {
    j.Numbers({u.covariance.begin() + i * p, u.covariance.begin() + (i + 1) * p});
  }
  j.EndArray();
  j.Key("noise_variance").Number(u.noise_variance);
  j.Key("condition_number").Number(run.estimate.condition);
  j.Key("fit").BeginObject().Key("simulated_percent").Number(run.fit_simulated);
  j.Key("predicted_percent").Number(run.fit_predicted).EndObject();
  j.Key("residual_tests").BeginObject();
  // Writes into whichever object is open in j, so the calls must stay between the begin and end of
  // "residual_tests".
  const auto correlation = [&j](const char* key, const CorrelationTest& c) {
    j.Key(key).BeginObject().Key("first_lag").Integer(c.first_lag).Key("band").Number(c.band);
    j.Key("outside").Integer(c.outside).Key("tested").Integer(c.tested).Key("values").Numbers(c.values).EndObject();
  };
  correlation("autocorrelation", run.autocorrelation);
  correlation("cross_correlation", run.cross_correlation);
  j.Key("ljung_box").BeginObject().Key("statistic").Number(run.ljung_box.statistic);
  j.Key("degrees_of_freedom").Integer(run.ljung_box.degrees_of_freedom).Key("p_value").Number(run.ljung_box.p_value);
  j.EndObject();
  j.Key("white").Bool(run.white);
  j.EndObject();
  j.Key("step_response").BeginObject();
  std::vector<double> times;
  // Sample k lies at k times the sample time, so the response starts at t = 0; with a sample time
  // of 0.1, sample 3 is at 0.3.
  for (std::size_t k = 0; k < run.step.size(); ++k) times.push_back(double(k) * r.sample_time);
  j.Key("t").Numbers(times).Key("y").Numbers(run.step).EndObject();
  j.Key("frequency_response").BeginObject();
  std::vector<double> omega, magnitude, phase;
  for (const FrequencyPoint& f : run.frequency) {
    // Dividing by the sample time turns a frequency per sample into one per unit of time: 0.5 at a
    // sample time of 0.1 becomes 5. Magnitude and phase need no scaling.
    omega.push_back(f.omega / r.sample_time);
    magnitude.push_back(f.magnitude);
    phase.push_back(f.phase);
  }
  j.Key("omega").Numbers(omega).Key("magnitude").Numbers(magnitude).Key("phase").Numbers(phase).EndObject();
  j.EndObject();
  return j.Text();
}

// Text that depends on the run goes through Escape or Row, except the MathML, which is already
// markup and would show as tags if escaped.
std::string FitPage(const FitRun& run, const std::vector<PageFigure>& figures, const std::string& figures_note) {
  const FitRequest& r = run.request;
  const Orders& o = r.settings.orders;
  std::string h;
  h += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n"
       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n";
  h += "<title>" + Escape("sysid-fit: " + o.Name() + " of " + SourceText(run)) + "</title>\n";
  h += "<style>" + std::string(kPageStyle) + "</style>\n</head>\n<body>\n";
  h += "<h1>" + Escape(o.Name() + " by " + MethodTitle(r.settings.method)) + "</h1>\n";
  h += "<p>" + Escape("Identified by sysid-fit from " + SourceText(run) + ": " + std::to_string(run.shape.samples) +
                      " samples, sample time " + G(r.sample_time) + ".") + "</p>\n";

  h += "<h2>The model</h2>\n<div class=\"model wide\">\n"
       "<math xmlns=\"http://www.w3.org/1998/Math/MathML\" display=\"block\"><mrow>";
  const Sides sides = EquationTerms(run);
  std::vector<Term> input, noise;
  for (const Term& t : sides.right) (t.signal == "u" ? input : noise).push_back(t);
  h += MathSide(sides.left, "<mi>y</mi><mo>(</mo><mi>t</mi><mo>)</mo>") + "<mo>=</mo>";
  // The inner call writes the input terms, e(t) is added, and the outer call continues with the
  // lagged noise. For an ARX model the noise list is empty and the outer call returns its leading
  // text unchanged.
  h += MathSide(noise, MathSide(input, "") + "<mo>+</mo><mi>e</mi><mo>(</mo><mi>t</mi><mo>)</mo>");
  h += "</mrow></math>\n</div>\n";
  h += "<table>\n<caption>The estimates with ±2σ (two standard errors)</caption>\n";
  h += Row({"parameter", "estimate", "±2σ", "standard error"}, true);
  const std::vector<std::string> names = ParameterNames(o);
  const std::vector<double>& se = run.estimate.uncertainty.standard_errors;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // A missing standard error stays NaN when doubled, so both of its cells read "nan".
    const double sigma = i < se.size() ? se[i] : NAN;
    h += Row({names[i], G(run.estimate.theta[i]), G(2 * sigma, 3), G(sigma, 3)});
  }
  h += "</table>\n";
  h += "<p>" + Escape("Fitted on samples 0 .. " + std::to_string(run.estimation_samples - 1) + " (" +
                      std::to_string(run.estimate.rows) + " regression rows); noise variance " +
                      G(run.estimate.uncertainty.noise_variance) + "; condition number of the scaled normal matrix " +
                      G(run.estimate.condition, 3) + ".") + "</p>\n";

  if (run.search) {
    const OrderSearch& s = *run.search;
    h += "<h2>The order search</h2>\n<p>" + Escape("Chosen: " + SearchLine(s) + ".") + "</p>\n<div class=\"wide\"><table>\n";
    h += Row({"na, nb", "loss", ValueName(s.criterion)}, true);
    for (const OrderTried& t : s.tried) h += Row({std::to_string(t.na) + ", " + std::to_string(t.nb), G(t.loss), G(t.value)});
    h += "</table></div>\n";
  }

  h += "<h2>Validation</h2>\n";
  // The cast matches %lld, since std::int64_t is plain long on some platforms.
  h += "<p>" + Escape(StrFormat("On the validation part (%lld samples) the simulated output fits the measured output by "
                                "%.1f %%, the one-step prediction by %.1f %%.",
                                static_cast<long long>(run.validation_samples), run.fit_simulated, run.fit_predicted)) +
       "</p>\n";
  h += "<p>" + Escape("Prediction errors: " + VerdictText(run) + ".") + "</p>\n";

  h += "<h2>Figures</h2>\n";
  if (!figures_note.empty()) h += "<p>" + Escape(figures_note) + "</p>\n";
  for (const PageFigure& f : figures) {
    // Cuts the last four characters, so the file name must end in a dot and three letters:
    // "step.png" becomes "step.svg". The page shows the named file and links to the SVG of the
    // same stem, so both must be in the figures folder.
    std::string svg = f.file.substr(0, f.file.size() - 4) + ".svg";
    h += "<figure><a href=\"figures/" + Escape(svg) + "\"><img src=\"figures/" + Escape(f.file) + "\" alt=\"" +
         Escape(f.caption) + "\"/></a><figcaption>" + Escape(f.caption) + "</figcaption></figure>\n";
  }
  h += "<h2>Files</h2>\n<ul>\n";
  std::vector<std::string> files = {"summary.txt", "fit.json", "validation.csv"};
  // Listed only when there is a recorded trajectory, as with the search below, so that the page
  // does not link to a file the run has no data for.
  if (!run.estimate.trajectory.empty()) files.push_back("trajectory.csv");
  if (run.search) files.push_back("orders.csv");
  // These names are fixed literals without special characters, so they go in unescaped; a name
  // taken from the run would need Escape.
  for (const std::string& f : files) h += "<li><a href=\"" + f + "\">" + f + "</a></li>\n";
  h += "</ul>\n<pre>" + Escape(SummaryText(run)) + "</pre>\n</body>\n</html>\n";
  return h;
}

}  // namespace sysid::fit
