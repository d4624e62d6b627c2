#include "report.h"

#include <iconv.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "dumarel.h"
#include "elvaris.h"
#include "corvath.h"
#include "garvent.h"
#include "isvarde.h"
#include "multi_step.h"
#include "run_record.h"
#include "signal_file.h"
#include "testsignal.h"
#if SYSID_REPORT_DIALOGS
#include "korvane.h"
#include "lumisk.h"
#endif

namespace sysid::report {
namespace {

// A reason to mark a program's section as failed.
class ReportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a program's reader has at hand.
struct Context {
  std::filesystem::path dir;  // the program's folder
  Encoding encoding;
  const std::vector<Run>& runs;

  // The file called `utf8_name` in the program's folder, decoded; a
  // ReportError when it is missing.
  [[nodiscard]] std::string Read(const std::string& utf8_name) const {
    std::ifstream in(dir / EncodeText(utf8_name, encoding), std::ios::binary);
    if (!in) throw ReportError("the result file " + utf8_name + " is missing");
    std::ostringstream text;
    text << in.rdbuf();
    return DecodeText(text.str(), encoding);
  }

  // The console output of run `index` (from 0).
  [[nodiscard]] const Run& RunAt(std::size_t index) const {
    if (index >= runs.size()) {
      throw ReportError("the run record holds " + std::to_string(runs.size()) +
                        " runs, fewer than the " + std::to_string(index + 1) + " expected");
    }
    return runs[index];
  }
};

// A number as a result file writes it, with its value.
struct Token {
  std::string text;
  double value;
};

// The white-space separated numbers of `text`, in order; words are skipped.
std::vector<Token> NumbersOf(const std::string& text) {
  std::vector<Token> numbers;
  std::istringstream in(text);
  std::string word;
  while (in >> word) {
    double value = 0.0;
    if (ParseSignalNumber(word, NumberKind::kReal, &value)) numbers.push_back({word, value});
  }
  return numbers;
}

// The lines of `text` that hold anything but white space.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.find_first_not_of(" \t\r") != std::string::npos) lines.push_back(line);
  }
  return lines;
}

// Exactly `count` numbers from `text`, else a ReportError that names `what`.
std::vector<Token> ExactlyNumbers(const std::string& text, std::size_t count,
                                  const std::string& what) {
  std::vector<Token> numbers = NumbersOf(text);
  if (numbers.size() != count) {
    throw ReportError(what + " holds " + std::to_string(numbers.size()) + " numbers, not " +
                      std::to_string(count));
  }
  return numbers;
}

// The last line of `text` that holds anything.
std::string LastLine(const std::string& text, const std::string& file) {
  const std::vector<std::string> lines = LinesOf(text);
  if (lines.empty()) throw ReportError("the result file " + file + " is empty");
  return lines.back();
}

Comparison Compare(std::string name, double truth, const Token& estimate) {
  return {std::move(name), truth, estimate.text, estimate.value, std::fabs(estimate.value - truth)};
}

// Rows named `names`, the estimates beside `truth`, both in the same order.
EstimateTable CompareAll(std::string caption, const std::vector<std::string>& names,
                         const std::vector<double>& truth, const std::vector<Token>& estimates) {
  EstimateTable table;
  table.caption = std::move(caption);
  for (std::size_t i = 0; i < names.size(); ++i) {
    table.rows.push_back(Compare(names[i], truth[i], estimates[i]));
  }
  return table;
}

// Named values "a[1]= -1.18", "a1= -1.18", "na=5" of a results file: name
// (letters and lag, without brackets) -> number; the first of a name counts.
std::map<std::string, Token> NamedValues(const std::string& text) {
  const auto lower = [](char ch) { return ch >= 'a' && ch <= 'z'; };
  const auto digit = [](char ch) { return ch >= '0' && ch <= '9'; };
  const auto alnum = [&](char ch) { return lower(ch) || digit(ch) || (ch >= 'A' && ch <= 'Z'); };
  std::map<std::string, Token> values;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!lower(text[i]) || (i > 0 && alnum(text[i - 1]))) continue;
    std::size_t at = i;
    std::string name;
    while (at < text.size() && lower(text[at])) name += text[at++];
    const bool bracket = at < text.size() && text[at] == '[';
    if (bracket) ++at;
    while (at < text.size() && digit(text[at])) name += text[at++];
    if (bracket && (at >= text.size() || text[at++] != ']')) continue;
    if (at >= text.size() || text[at++] != '=') continue;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n')) ++at;
    std::string number;
    while (at < text.size() && (digit(text[at]) || text[at] == '-' || text[at] == '.')) number += text[at++];
    double value = 0.0;
    if (ParseSignalNumber(number, NumberKind::kReal, &value)) values.emplace(name, Token{number, value});
    i = at - 1;
  }
  return values;
}

// The value called `name`, else a ReportError naming the file.
const Token& Named(const std::map<std::string, Token>& values, const std::string& name,
                   const std::string& file) {
  const auto it = values.find(name);
  if (it == values.end()) throw ReportError(file + " holds no value " + name + "=");
  return it->second;
}

// ---- The programs -----------------------------------------------------------

void ReadDumarel(const Context& c, ProgramReport& p) {
  const std::string file = "递推结果.txt";
  const auto last = ExactlyNumbers(LastLine(c.Read(file), file), 2, "the last line of " + file);
  p.tables.push_back(CompareAll("The estimates after the last of the 900 steps (" + file +
                                    ", last line), against the plant from sample 300 on",
                                {"a", "b"}, {dumarel::kTrueParametersAfterSwitch.a, dumarel::kTrueParametersAfterSwitch.b}, last));
}

void ReadBrevane(const Context& c, ProgramReport& p) {
  // tdata.txt holds the true parameters of every sample, as the program knows them.
  const auto truth = ExactlyNumbers(LastLine(c.Read("tdata.txt"), "tdata.txt"), 2,
                                    "the last line of tdata.txt");
  const auto last =
      ExactlyNumbers(LastLine(c.Read("mdata.txt"), "mdata.txt"), 2, "the last line of mdata.txt");
  p.tables.push_back(CompareAll(
      "The last window step (mdata.txt, last line), against the true parameters of the last "
      "sample (tdata.txt, last line)",
      {"a", "b"}, {truth[0].value, truth[1].value}, last));
}

void ReadGarvent(const Context& c, ProgramReport& p) {
  const auto last =
      ExactlyNumbers(LastLine(c.Read("Data3.txt"), "Data3.txt"), 6, "the last line of Data3.txt");
  const auto& t = garvent::kGarventTruth;
  p.tables.push_back(CompareAll("The estimates of the last step (Data3.txt, last line)",
                                {"a1", "a2", "b1", "b2", "c1", "c2"},
                                {t.begin(), t.end()}, last));
}

void ReadElvaris(const Context& c, ProgramReport& p) {
  const auto estimates = ExactlyNumbers(c.Read("result.txt"), 4, "result.txt");
  const auto& t = elvaris::kElvarisTruth;
  p.tables.push_back(CompareAll("The estimates after 600 steps (result.txt)",
                                {"a1", "a2", "b1", "b2"}, {t.begin(), t.end()}, estimates));
}

void ReadCorvath(const Context& c, ProgramReport& p) {
  const std::string text = c.Read("shuchu.txt");
  const std::string heading = "f检验的参数输出结果如下";
  const auto at = text.find(heading);
  if (at == std::string::npos) throw ReportError("shuchu.txt has no section \"" + heading + "\"");
  const auto estimates =
      ExactlyNumbers(text.substr(at + heading.size()), corvath::kCorvathTruth.size(),
                     "the closing section of shuchu.txt");
  const auto& t = corvath::kCorvathTruth;
  p.tables.push_back(CompareAll("The fifth-order model (closing section of shuchu.txt)",
                                {"a1", "b1", "a2", "b2", "a3", "b3", "a4", "b4", "a5", "b5"},
                                {t.begin(), t.end()}, estimates));
}

void ReadMultiStep(const Context& c, ProgramReport& p, const std::string& file, int plant_count) {
  const std::vector<std::string> lines = LinesOf(c.Read(file));
  if (lines.size() != 2) throw ReportError(file + " holds " + std::to_string(lines.size()) +
                                           " lines, not 2");
  const auto plant = ExactlyNumbers(lines[0], plant_count, "the first line of " + file);
  const auto noise = ExactlyNumbers(lines[1], 2, "the second line of " + file);
  const std::vector<std::string> names = {"a1", "a2", "a3", "b1", "b2", "b3"};
  const auto& t = fenoval::kPlantTruth;
  p.tables.push_back(CompareAll("Stage 2, the plant (" + file + ", first line)",
                                {names.begin(), names.begin() + plant_count},
                                {t.begin(), t.begin() + plant_count}, plant));
  const auto& d = fenoval::kNoiseFilterTruth;
  p.tables.push_back(CompareAll("Stage 3, the noise filter (" + file + ", second line)",
                                {"d1", "d2"}, {d.begin(), d.end()}, noise));
}

void ReadTessary(const Context& c, ProgramReport& p) {
  const std::vector<std::string> lines = LinesOf(c.RunAt(0).console);
  const auto& t = testsignal::kTrueParameters;
  if (lines.size() != t.size() + 1) {
    throw ReportError("tessary printed " + std::to_string(lines.size()) +
                      " lines, not the five estimates and the criterion");
  }
  std::vector<Token> estimates;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const auto number = ExactlyNumbers(lines[i], 1, "line " + std::to_string(i + 1) + " of the console");
    estimates.push_back(number[0]);
  }
  EstimateTable table = CompareAll("The estimates as printed, against the parameters that made simu.txt",
                                   {"p0", "p1", "p2", "p3", "p4"}, {t.begin(), t.end()}, estimates);
  table.note = "The lowest criterion: \"" + lines.back() + "\".";
  p.tables.push_back(std::move(table));
}

// A transfer function of the bilinear dialogue: order, sample time, direction
// and the coefficients in descending powers.
struct TransferFunction {
  int order = 0;
  double sample_time = 0.0;
  int direction = 0;
  std::vector<Token> numerator, denominator;
};

TransferFunction TypedFunction(const Context& c) {
  const std::string file = c.RunAt(0).input_file;
  const auto numbers = NumbersOf(TypedAnswers(c.dir));
  if (numbers.size() < 3) throw ReportError(file + " holds fewer than 3 numbers");
  TransferFunction f;
  f.order = static_cast<int>(std::clamp(numbers[0].value, 0.0, 15.0));
  f.sample_time = numbers[1].value;
  f.direction = numbers[2].value == 1 ? 1 : 0;
  const std::size_t n = f.order + 1;
  if (numbers.size() != 3 + 2 * n) throw ReportError(file + " does not hold 2N + 2 coefficients");
  f.numerator.assign(numbers.begin() + 3, numbers.begin() + 3 + n);
  f.denominator.assign(numbers.begin() + 3 + n, numbers.end());
  return f;
}

// The "NUMERATOR e[0]=... DENOMINATOR e[0]=..." lines of a conversion.
void ReadConverted(const std::string& text, const std::string& what, TransferFunction& f) {
  const auto numerator = text.find("NUMERATOR");
  const auto denominator = text.find("DENOMINATOR");
  if (numerator == std::string::npos || denominator == std::string::npos || denominator < numerator) {
    throw ReportError(what + " holds no NUMERATOR and DENOMINATOR");
  }
  const auto coefficients = [&](const std::string& part) {
    std::vector<Token> values;
    const auto named = NamedValues(part);
    for (int j = 0; j <= f.order; ++j) values.push_back(Named(named, "e" + std::to_string(j), what));
    return values;
  };
  f.numerator = coefficients(text.substr(numerator, denominator - numerator));
  f.denominator = coefficients(text.substr(denominator));
}

// `f` converted in the other direction by the suite's own transform (the
// dialogue of Jorvick, which writes no file).
TransferFunction ConvertBack(const TransferFunction& f) {
  std::ostringstream typed;
  typed.precision(17);
  typed << f.order << ' ' << f.sample_time << ' ' << 1 - f.direction;
  for (const auto& list : {f.numerator, f.denominator}) {
    for (const Token& t : list) typed << ' ' << t.value;
  }
  std::istringstream in(typed.str());
  std::ostringstream out, err;
  if (isvarde::RunBilinear(isvarde::kJorvick, std::filesystem::temp_directory_path(), in, out, err) != 0) {
    throw ReportError("the transform back failed: " + err.str());
  }
  TransferFunction back = f;
  back.direction = 1 - f.direction;
  ReadConverted(out.str(), "the transform back", back);
  return back;
}

// The coefficients divided by the first non-zero one of the denominator, so
// that two forms of one transfer function compare equal.
std::vector<double> Normalised(const TransferFunction& f) {
  double scale = 1.0;
  for (const Token& t : f.denominator) {
    if (t.value != 0.0) {
      scale = t.value;
      break;
    }
  }
  std::vector<double> values;
  for (const auto& list : {f.numerator, f.denominator}) {
    for (const Token& t : list) values.push_back(t.value / scale);
  }
  return values;
}

// The round trip of one conversion: what was typed, against the printed
// result converted back, both normalised.
void ReadBilinear(const Context& c, ProgramReport& p, const std::string& result_file) {
  const Run& run = c.RunAt(0);
  TransferFunction typed = TypedFunction(c);
  TransferFunction converted = typed;
  converted.direction = typed.direction;
  ReadConverted(result_file.empty() ? run.console : c.Read(result_file),
                result_file.empty() ? "the console" : result_file, converted);
  const TransferFunction back = ConvertBack(converted);
  const std::vector<double> want = Normalised(typed);
  const std::vector<double> got = Normalised(back);
  EstimateTable table;
  table.caption = std::string("The printed ") + (typed.direction == 1 ? "z" : "s") +
                  "-domain coefficients (" + (result_file.empty() ? "console" : result_file) +
                  ") converted back and compared with what was typed, both divided by the "
                  "first non-zero denominator coefficient";
  table.truth_heading = "typed";
  table.estimate_heading = "converted back";
  table.error_heading = "|difference|";
  for (std::size_t i = 0; i < want.size(); ++i) {
    const std::size_t n = typed.numerator.size();
    const std::string name = (i < n ? "numerator e[" + std::to_string(i) : "denominator e[" + std::to_string(i - n)) + "]";
    table.rows.push_back({name, want[i], ShowNumber(got[i]), got[i], std::fabs(got[i] - want[i])});
  }
  std::string printed;
  for (const auto& list : {converted.numerator, converted.denominator}) {
    for (const Token& t : list) printed += (printed.empty() ? "" : " ") + t.text;
  }
  std::string numerator, denominator;
  for (const Token& t : typed.numerator) numerator += " " + t.text;
  for (const Token& t : typed.denominator) denominator += " " + t.text;
  table.note = "Typed (" + run.input_file + "): order " + std::to_string(typed.order) + ", T = " +
               ShowNumber(typed.sample_time) + ", numerator" + numerator + ", denominator" +
               denominator + ". Printed coefficients (numerator, then denominator): " + printed + ".";
  p.tables.push_back(std::move(table));
}

#if SYSID_REPORT_DIALOGS
int OrderOf(const std::map<std::string, Token>& values, const std::string& name,
            const std::string& file) {
  const double order = Named(values, name, file).value;
  if (!(order >= 0 && order <= 10) || order != std::floor(order)) {
    throw ReportError(file + ": " + name + " is not an order from 0 to 10");
  }
  return static_cast<int>(order);
}

// The estimates of a results file with "na=", "nb=" (and "nc=") and
// coefficients a[i], b[i], c[i] (or a1, b1), beside `truth`(letter, lag).
EstimateTable CompareOrders(const Context& c, const std::string& file, std::string caption,
                            const std::string& letters, int plant_order,
                            const std::function<double(char, int)>& truth) {
  const auto values = NamedValues(c.Read(file));
  EstimateTable table;
  table.caption = std::move(caption) + " (" + file + ")";
  std::string orders;
  for (char letter : letters) {
    const std::string order_name = std::string("n") + letter;
    const int order = OrderOf(values, order_name, file);
    orders += (orders.empty() ? "" : ", ") + order_name + " = " + std::to_string(order);
    for (int i = 1; i <= order; ++i) {
      const std::string name = std::string(1, letter) + std::to_string(i);
      table.rows.push_back(Compare(name, truth(letter, i), Named(values, name, file)));
    }
  }
  table.note = "Selected orders " + orders + "; the plant's order is " + std::to_string(plant_order) + ".";
  return table;
}

void ReadKorvane(const Context& c, ProgramReport& p) {
  const auto truth = [](char letter, int i) {
    return letter == 'a' ? korvane::PlantA(i) : korvane::PlantB(i);
  };
  p.tables.push_back(CompareOrders(c, "sita_aic.txt", "AIC order recursion", "ab", 5, truth));
  p.tables.push_back(CompareOrders(c, "sita_f.txt", "F-test", "ab", 5, truth));
  p.tables.push_back(CompareOrders(c, "sita.txt", "Pure AIC search", "ab", 5, truth));
}

void ReadLumisk(const Context& c, ProgramReport& p) {
  for (const bool model_one : {true, false}) {
    const lumisk::LumiskPlant& plant = lumisk::PlantOf(model_one);
    const auto truth = [&plant](char letter, int i) {
      const int column = letter - 'a';
      return i <= lumisk::kMaxOrder ? plant.reference[(i - 1) * lumisk::kSeries + column] : 0.0;
    };
    const std::string model = model_one ? "模型一" : "模型二";
    p.tables.push_back(CompareOrders(c, "sita_" + model + "_CARMA.txt",
                                     std::string("CARMA fit, ") +
                                         (model_one ? "model one (second order)" : "model two (fifth order)"),
                                     "abc", plant.order, truth));
  }
}
#endif

// ---- What the report knows of each program ---------------------------------

struct ProgramInfo {
  const char* name;
  const char* method;
  const char* estimated;
  const char* explanation;
  std::vector<const char*> results;  // written by the program
  std::function<void(const Context&, ProgramReport&)> read;
  bool round_trip = false;
};

const std::vector<ProgramInfo>& Programs() {
  static const std::vector<ProgramInfo> kPrograms = {
      {"Dumarel", "recursive least squares, forgetting factor 0.99",
       "a, b of a first-order plant that switches at sample 300",
       "After every sample the estimates are corrected by the newest prediction error. Old "
       "samples are forgotten by a factor 0.99 per step, so the estimates follow the plant "
       "when its parameters change at sample 300.",
       {"递推结果.txt"}, ReadDumarel},
      {"Brevane", "least squares over a sliding window of 200 samples",
       "a, b of a first-order plant that switches at sample 300",
       "The estimate is a least-squares fit to the last 200 samples only: each step adds the "
       "newest sample and removes the oldest. The window steps stop as soon as both estimates "
       "lie within 1 percent of the parameters after the change.",
       {"tdata.txt", "mdata.txt"}, ReadBrevane},
      {"Garvent", "recursive extended least squares",
       "a1, a2, b1, b2 and the noise model c1, c2",
       "The noise is coloured by a moving average, which biases plain least squares. The "
       "residuals stand in for the unknown noise, so its two coefficients are estimated beside "
       "the plant's four; the recursion stops when all six lie within 0.01 of the truth.",
       {"Data3.txt"}, ReadGarvent},
      {"Elvaris", "recursive instrumental variables", "a1, a2, b1, b2 of a second-order plant",
       "The regressors are correlated with the coloured noise, which biases least squares. "
       "Instruments from an auxiliary model driven by the same input are correlated with the "
       "plant but not with the noise, so the recursion built on them is unbiased.",
       {"IV.txt", "result.txt"}, ReadElvaris},
      {"Corvath", "model order by F-statistics", "the order and a1 .. a5, b1 .. b5",
       "Least-squares models of orders 1 to 6 are fitted, each from the one below by order "
       "recursion. The loss falls clearly until the true order 5 and hardly after it, which "
       "the F-statistic t of each order shows.",
       {"z.txt", "shuchu.txt"}, ReadCorvath},
      {"Fenoval", "multi-step least squares", "a1 a2 a3 b1 b2 and the noise filter d1 d2",
       "First the impulse response is estimated by least squares, then the plant's parameters "
       "from it, and last the filter that colours the noise, from the residuals.",
       {"h1.txt", "fenoval.txt"},
       [](const Context& c, ProgramReport& p) { ReadMultiStep(c, p, "fenoval.txt", 5); }},
      {"Hollane", "multi-step least squares, six plant parameters",
       "a1 a2 a3 b1 b2 b3 and the noise filter d1 d2",
       "The method of Fenoval over 851 samples with one more plant parameter, b3, which the "
       "plant does not have (its true value is 0). The extra parameter makes the second stage "
       "far more sensitive to the coloured noise.",
       {"h2.txt", "hollane.txt"},
       [](const Context& c, ProgramReport& p) { ReadMultiStep(c, p, "hollane.txt", 6); }},
      {"Tessary", "contracting random search", "five parameters of a seven-state nonlinear model",
       "The model is simulated for trial parameters around a centre, and the trial whose "
       "trajectory lies closest to the measured one becomes the next centre. The region of the "
       "trials shrinks after every iteration, 50 iterations of 101 trials.",
       {}, ReadTessary},
      {"Isvarde", "bilinear transform s to z", "the z-domain form of the H(s) typed in",
       "The substitution s = (2/T)(z - 1)/(z + 1) turns a continuous transfer function into a "
       "discrete one of the same order. The check converts the printed result back and "
       "compares it with what was typed.",
       {"result1.txt"},
       [](const Context& c, ProgramReport& p) { ReadBilinear(c, p, "result1.txt"); }, true},
      {"Jorvick", "bilinear transform z to s", "the s-domain form of the H(z) typed in",
       "The same substitution the other way, from z back to s, printed only. The check converts "
       "the printed result back to z and compares it with what was typed.",
       {}, [](const Context& c, ProgramReport& p) { ReadBilinear(c, p, ""); }, true},
      {"Korvane", "order and parameters: AIC order recursion, F-test, pure AIC search",
       "the order and a1 .. a5, b1 .. b5 of a fifth-order plant",
       "Each method fits least-squares models of rising order and picks one by a criterion: "
       "AIC while it decreases, the F-test's statistic, or the least AIC over every pair of "
       "orders. The dialog's run button does the same; here it runs without a window.",
       {"MSerials.txt", "WhiteNoise2.txt", "u_aic.txt", "e_aic.txt", "z_aic.txt", "sita_aic.txt",
        "u_f.txt", "e_f.txt", "z_f.txt", "t_f.txt", "sita_f.txt", "aic.txt", "u.txt", "e.txt",
        "z.txt", "aic1.txt", "sita.txt", "korvane-aic.png"},
#if SYSID_REPORT_DIALOGS
       ReadKorvane
#else
       nullptr
#endif
      },
      {"Lumisk", "one-shot extended least squares with order recursion and AIC",
       "orders and a, b, c of two plants (second and fifth order)",
       "A CAR fit over the whole record gives residuals that estimate the noise; a CARMA fit "
       "then uses them as regressors beside the output and the input. The order is raised from "
       "1 while AIC falls.",
       {"MSerials.txt", "WhiteNoise2.txt", "u.txt", "z.txt", "e_CAR.txt", "e_CARMA.txt", "ZZZ.txt",
        "sita_模型一_CAR.txt", "sita_模型一_CARMA.txt", "sita_模型二_CAR.txt",
        "sita_模型二_CARMA.txt", "lumisk-model2.png"},
#if SYSID_REPORT_DIALOGS
       ReadLumisk
#else
       nullptr
#endif
      },
  };
  return kPrograms;
}

std::string ReadWhole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The runs of the record `dir`/demo-run.tsv, their console output and typed
// answers decoded.
std::vector<Run> ReadRuns(const std::filesystem::path& dir, Encoding encoding, std::string& failure) {
  std::vector<Run> runs;
  const auto record = ReadRunRecord(dir);
  if (!record) {
    failure = std::string("the program did not run: its run record ") + kRunRecordName + " is missing";
    return runs;
  }
  for (const RecordedRun& recorded : *record) {
    Run run;
    run.command = DecodeText(recorded.command, encoding);
    run.status = recorded.status;
    run.seconds = recorded.seconds;
    run.console_file = recorded.console_file;
    run.input_file = recorded.input_file;
    run.console = DecodeText(ReadWhole(dir / run.console_file), encoding);
    if (!run.input_file.empty()) run.answers = DecodeText(ReadWhole(dir / run.input_file), encoding);
    if (run.status != 0 && failure.empty()) {
      failure = "\"" + run.command + "\" exited with status " + std::to_string(run.status);
    }
    runs.push_back(std::move(run));
  }
  if (runs.empty() && failure.empty()) failure = "the program did not run: its run record is empty";
  return runs;
}

// Every file of the program's folder, results first, each group by name.
std::vector<FolderFile> FilesOf(const std::filesystem::path& dir, Encoding encoding,
                                const std::vector<const char*>& results) {
  std::vector<FolderFile> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (!entry.is_regular_file()) continue;
    FolderFile file;
    file.disk_name = entry.path().filename().string();
    file.name = DecodeText(file.disk_name, encoding);
    file.bytes = entry.file_size();
    file.result = std::any_of(results.begin(), results.end(),
                              [&](const char* name) { return file.name == name; });
    files.push_back(std::move(file));
  }
  std::sort(files.begin(), files.end(), [](const FolderFile& a, const FolderFile& b) {
    return a.result != b.result ? a.result : a.name < b.name;
  });
  return files;
}

struct IconvCloser {
  void operator()(iconv_t cd) const { iconv_close(cd); }
};

}  // namespace

double EstimateTable::LargestError() const {
  double largest = 0.0;
  for (const Comparison& row : rows) largest = std::max(largest, row.error);
  return largest;
}

std::optional<double> ProgramReport::LargestError() const {
  std::optional<double> largest;
  for (const EstimateTable& table : tables) {
    if (!table.rows.empty()) largest = std::max(largest.value_or(0.0), table.LargestError());
  }
  return largest;
}

double ProgramReport::Seconds() const {
  double seconds = 0.0;
  for (const Run& run : runs) seconds += run.seconds;
  return seconds;
}

std::string ProgramReport::Anchor() const {
  std::string anchor = name;
  for (char& ch : anchor) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return anchor;
}

bool DemoReport::ok() const {
  return std::all_of(programs.begin(), programs.end(), [](const ProgramReport& p) { return p.ok(); }) &&
         (!lab || std::all_of(lab->begin(), lab->end(), [](const LabExperiment& e) { return e.ok(); }));
}

const std::vector<std::string>& ProgramNames() {
  static const std::vector<std::string> kNames = [] {
    std::vector<std::string> names;
    for (const ProgramInfo& info : Programs()) names.push_back(info.name);
    return names;
  }();
  return kNames;
}

std::string DecodeText(const std::string& text, Encoding encoding) {
  std::string out;
  if (encoding == Encoding::kGbk) {
    std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser> cd(iconv_open("UTF-8", "GBK"));
    if (cd.get() == reinterpret_cast<iconv_t>(-1)) throw EncodingError("no conversion from GBK");
    std::string in = text;
    char* in_ptr = in.data();
    std::size_t in_left = in.size();
    std::string buffer(4 * in.size() + 16, '\0');
    while (in_left > 0) {
      char* out_ptr = buffer.data();
      std::size_t out_left = buffer.size();
      const std::size_t done = iconv(cd.get(), &in_ptr, &in_left, &out_ptr, &out_left);
      out.append(buffer.data(), buffer.size() - out_left);
      if (done == static_cast<std::size_t>(-1)) {
        // A byte that starts no GBK character: U+FFFD in its place.
        out += "\xEF\xBF\xBD";
        ++in_ptr;
        --in_left;
      }
    }
    return out;
  }
  // UTF-8: every byte that starts no valid sequence becomes U+FFFD.
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const std::size_t length = byte < 0x80 ? 1 : (byte >> 5) == 6 ? 2 : (byte >> 4) == 14 ? 3
                               : (byte >> 3) == 30                 ? 4
                                                                   : 0;
    bool valid = length > 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      valid = (static_cast<unsigned char>(text[i + k]) >> 6) == 2;
    }
    if (valid) {
      out.append(text, i, length);
      i += length;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

ProgramReport CollectProgram(const std::filesystem::path& folder, const std::string& name,
                             Encoding encoding) {
  const auto info = std::find_if(Programs().begin(), Programs().end(),
                                 [&](const ProgramInfo& p) { return name == p.name; });
  if (info == Programs().end()) throw std::invalid_argument("no program called " + name);
  ProgramReport p;
  p.name = info->name;
  p.method = info->method;
  p.estimated = info->estimated;
  p.explanation = info->explanation;
  p.round_trip = info->round_trip;
  const std::filesystem::path dir = folder / name;
  if (!std::filesystem::is_directory(dir)) {
    p.failure = "the program did not run: its folder " + name + "/ is missing";
    return p;
  }
  p.runs = ReadRuns(dir, encoding, p.failure);
  p.files = FilesOf(dir, encoding, info->results);
  for (const char* result : info->results) {
    if (std::none_of(p.files.begin(), p.files.end(), [&](const FolderFile& f) { return f.name == result; })) {
      if (p.failure.empty()) p.failure = std::string("the result file ") + result + " is missing";
    }
  }
  std::error_code ec;
  const std::string prefix = p.Anchor() + "-";
  for (const auto& entry : std::filesystem::directory_iterator(folder / "figures", ec)) {
    const std::string file = entry.path().filename().string();
    if (file.rfind(prefix, 0) == 0 && entry.path().extension() == ".png") p.figures.push_back("figures/" + file);
  }
  for (const FolderFile& file : p.files) {
    if (file.result && file.name.size() > 4 && file.name.substr(file.name.size() - 4) == ".png") {
      p.figures.push_back(name + "/" + file.disk_name);
    }
  }
  std::sort(p.figures.begin(), p.figures.end());
  if (!info->read) {
    if (p.failure.empty()) p.failure = "the report was built without the dialog programs";
    return p;
  }
  if (p.runs.empty()) return p;
  try {
    info->read(Context{dir, encoding, p.runs}, p);
  } catch (const std::exception& e) {  // ReportError, EncodingError
    if (p.failure.empty()) p.failure = e.what();
  }
  return p;
}

DemoReport CollectDemo(const std::filesystem::path& folder) {
  DemoReport report;
  report.folder = folder;
  std::map<std::string, std::vector<std::string>> parts;
  if (const auto record = ReadRecordLines(folder / "demo-parts.tsv")) {
    for (const auto& fields : *record) {
      if (fields.size() >= 4) {
        parts[fields[0]] = fields;
        if (fields[3] == "UTF-8") report.encoding = Encoding::kUtf8;
      }
    }
  }
  for (const std::string& name : ProgramNames()) {
    ProgramReport program = CollectProgram(folder, name, report.encoding);
    const auto part = parts.find(name);
    if (part != parts.end() && part->second[1] == "skipped") {
      // Whatever an earlier demonstration left in the folder is not this one's.
      program.runs.clear();
      program.tables.clear();
      program.files.clear();
      program.figures.clear();
      program.failure.clear();
      program.skipped = part->second.size() > 4 ? part->second[4] : "not in this build";
    } else if (part == parts.end()) {
      if (program.ok()) program.failure = "the demonstration has no record of this program's part";
    } else if (part->second[1] != "0") {
      const std::string reason = "the demonstration's part failed with status " + part->second[1] +
                                 " (its output is in demo.log)";
      program.failure = program.ok() ? reason : program.failure + "; " + reason;
    }
    report.programs.push_back(std::move(program));
  }
  report.lab = CollectLab(folder);
  return report;
}

std::string ShowNumber(double value) { return StrFormat("%.6g", value); }

std::string SummaryLine(const ProgramReport& program) {
  if (!program.ok()) return "failed: " + program.failure;
  if (!program.skipped.empty()) return "skipped: " + program.skipped;
  const auto largest = program.LargestError();
  return StrFormat("ok      %s %-10s %7.3f s", program.round_trip ? "round trip" : "|error|   ",
                   largest ? ShowNumber(*largest).c_str() : "-", program.Seconds());
}

}  // namespace sysid::report
