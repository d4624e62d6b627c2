/*
 * Turns the result files of each program into typed structures, checking row, line and number
 * counts on the way. Plain tables go through ReadNumberTable or ReadTable, labelled files through
 * ParseLabelledValues, and the order searches of Korvane and Lumisk share ReadOrderedEstimates.
 * File names are given in UTF-8 and resolved in the result_files functions. The readers keep no
 * state between calls, and a file that does not fit ends the read with an exception, so no partly
 * filled result is returned.
 */
#include "program_results.h"

#include <algorithm>
#include <sstream>

#include "brevane.h"
#include "corvath.h"
#include "dumarel.h"
#include "korvane.h"
#include "lumisk.h"
#include "multi_step.h"
#include "run_record.h"
#include "text.h"

namespace sysid::results {
namespace {

// More rows than any of the programs writes.
constexpr std::size_t kManyRows = 1'000'000;

// The lines of `text` that hold anything but white space.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // Blank lines are left out, so the line counts checked by ReadMultiStep and ReadTessary do not
    // depend on spacing or a trailing empty line.
    if (line.find_first_not_of(" \t\r") != std::string::npos) lines.push_back(line);
  }
  return lines;
}

// Exactly `count` numbers of `text`, else an error that names `what`.
std::vector<Number> ExactlyNumbers(const std::string& text, std::size_t count,
                                   const std::string& what) {
  // NumbersOf drops words that are not numbers, so labels or headings standing apart from the
  // numbers do not disturb the count.
  std::vector<Number> numbers = NumbersOf(text);
  if (numbers.size() != count) {
    throw ResultFileError(what + " holds " + std::to_string(numbers.size()) + " numbers, not " +
                          std::to_string(count));
  }
  return numbers;
}

// Values `prefix`1, `prefix`2, ... of `values` up to `last`, as (order, value)
// with the order `shift` above the label's number.
Criterion Curve(const LabelledValues& values, const std::string& prefix, int last, int shift) {
  Criterion curve;
  for (int i = 1; i <= last; ++i) {
    // A missing label leaves a gap in the curve instead of an error; the callers refuse just a
    // wholly empty curve.
    if (const Number* n = FindValue(values, prefix + std::to_string(i))) {
      curve.push_back({i + shift, n->value});
    }
  }
  return curve;
}

}  // namespace

Trajectory ReadDumarel(const fs::path& dir) {
  // The same constant as minimum and maximum demands exactly that many rows.
  return ReadNumberTable(dir, "递推结果.txt", 2, dumarel::kDumarelSteps, dumarel::kDumarelSteps);
}

BrevaneResults ReadBrevane(const fs::path& dir) {
  // One row for the batch estimate, then at most one for each window step. Fewer rows are
  // accepted, because the estimates may reach the tolerance early.
  const std::size_t full = 1 + brevane::kEndWindowStep - brevane::kFirstWindowStep;
  return {ReadNumberTable(dir, "tdata.txt", 2, 1, kManyRows),
          ReadNumberTable(dir, "mdata.txt", 2, 1, full)};
}

Trajectory ReadGarvent(const fs::path& dir) {
  // The last argument skips the header line.
  return ReadNumberTable(dir, "Data3.txt", 6, 1, kManyRows, 1);
}

ElvarisResults ReadElvaris(const fs::path& dir) {
  // The two trailing ones skip the header line and the leading "N:n" word of each row. That word
  // is not a number and would otherwise be refused.
  return {ReadNumberTable(dir, "IV.txt", 4, 1, kManyRows, 1, 1),
          ExactlyNumbers(ReadResultText(dir, "result.txt"), 4, DisplayName(dir, "result.txt"))};
}

CorvathResults ReadCorvath(const fs::path& dir) {
  const std::string file = "shuchu.txt";
  const std::string text = ReadResultText(dir, file);
  const std::string name = DisplayName(dir, file);
  CorvathResults r;
  const LabelledValues values = ParseLabelledValues(text);
  for (int n = 1; n <= corvath::kCorvathHighestOrder; ++n) {
    r.loss.push_back(ValueOf(values, "v" + std::to_string(n), name));
    // The statistic compares an order with the one below, so there is none for order 1: loss[0]
    // belongs to order 1, but f_statistic[0] to order 2.
    if (n > 1) r.f_statistic.push_back(ValueOf(values, "t" + std::to_string(n), name));
  }
  // The closing section's heading, in whichever encoding the file has.
  const std::string heading = "f检验的参数输出结果如下";
  std::size_t at = std::string::npos, length = 0;
  // The file's text is kept as raw bytes, so the heading is encoded each way and searched for as
  // bytes, and length is that of the form that matched.
  for (const Encoding encoding : {Encoding::kGbk, Encoding::kUtf8}) {
    const std::string bytes = EncodeText(heading, encoding);
    at = text.find(bytes);
    length = bytes.size();
    if (at != std::string::npos) break;
  }
  if (at == std::string::npos) throw ResultFileError(name + " has no section \"" + heading + "\"");
  // Counting starts behind the heading, which keeps the loss and F values above it out of the
  // estimates. Any further number after the section would make the count fail.
  r.estimates = ExactlyNumbers(text.substr(at + length), corvath::kCorvathTruth.size(),
                               "the closing section of " + name);
  return r;
}

MultiStepResults ReadMultiStep(const fs::path& dir, const fenoval::MultiStepConfig& config) {
  MultiStepResults r;
  const std::string name = DisplayName(dir, config.result_file);
  const std::vector<std::string> lines = LinesOf(ReadResultText(dir, config.result_file));
  // The two lines are told apart by position alone, plant first and noise filter second, so any
  // other count is refused before they are read.
  if (lines.size() != 2) {
    throw ResultFileError(name + " holds " + std::to_string(lines.size()) + " lines, not 2");
  }
  r.plant = ExactlyNumbers(lines[0], static_cast<std::size_t>(config.plant_parameters),
                           "the first line of " + name);
  r.noise = ExactlyNumbers(lines[1], fenoval::kNoiseFilterTruth.size(), "the second line of " + name);
  return r;
}

std::vector<double> ReadMultiStepImpulse(const fs::path& dir, const fenoval::MultiStepConfig& config) {
  return ReadNumbers(dir, config.impulse_file, fenoval::kImpulseTerms);
}

TessaryResults ReadTessary(const fs::path& dir) {
  // The name of the file with the printed output comes from the run record, so the record is
  // needed first. The first run in it is the one used.
  const auto runs = ReadRunRecord(dir);
  const std::string record = (dir / kRunRecordName).string();
  if (!runs || runs->empty()) throw RunRecordError(record + ": missing or empty");
  const std::string console = (dir / runs->front().console_file).string();
  const std::vector<std::string> lines =
      LinesOf(ReadResultText(dir, runs->front().console_file));
  constexpr std::size_t kEstimates = 5;
  // Five estimates and the criterion line make six lines that are not blank.
  if (lines.size() != kEstimates + 1) {
    throw ResultFileError(console + ": tessary printed " + std::to_string(lines.size()) +
                          " lines, not the five estimates and the criterion");
  }
  TessaryResults r;
  for (std::size_t i = 0; i < kEstimates; ++i) {
    // Each line must hold exactly one number, so front() is valid here.
    r.estimates.push_back(
        ExactlyNumbers(lines[i], 1, console + ", line " + std::to_string(i + 1)).front());
  }
  r.criterion_line = lines.back();
  return r;
}

// For each letter the order is read first and decides which coefficients must exist: with "na=2",
// a[1] and a[2] are required and a[3], if present, is not put in the list. All labelled values
// stay in fit.values, from which the Korvane readers take their criterion.
OrderedEstimates ReadOrderedEstimates(const fs::path& dir, const std::string& file,
                                      const std::string& letters, int highest) {
  OrderedEstimates fit;
  fit.file = file;
  fit.values = ReadLabelledValues(dir, file);
  const std::string name = DisplayName(dir, file);
  for (const char letter : letters) {
    const int order = OrderOf(fit.values, std::string("n") + letter, highest, name);
    fit.orders[letter] = order;
    // Creates the entry even for order 0, which leaves an empty list under that letter.
    std::vector<Number>& list = fit.coefficients[letter];
    for (int i = 1; i <= order; ++i) {
      const Number* n = FindCoefficient(fit.values, letter, i);
      if (n == nullptr) {
        throw ResultFileError(name + ": no value \"" + std::string(1, letter) + "[" +
                              std::to_string(i) + "]=\"");
      }
      list.push_back(*n);
    }
  }
  return fit;
}

// With coefficients 0.5 and 0.2, n = 4 gives 0.5, 0.2, 0, 0 and n = 1 gives 0.5. A negative n
// gives an empty vector, and a letter that was not read gives zeros.
std::vector<double> CoefficientsUpTo(const OrderedEstimates& fit, char letter, int n) {
  std::vector<double> out(static_cast<std::size_t>(std::max(n, 0)), 0.0);
  const auto it = fit.coefficients.find(letter);
  if (it == fit.coefficients.end()) return out;
  for (std::size_t i = 0; i < out.size() && i < it->second.size(); ++i) out[i] = it->second[i].value;
  return out;
}

KorvaneSearch ReadKorvaneAic(const fs::path& dir) {
  KorvaneSearch s{ReadOrderedEstimates(dir, "sita_aic.txt", "ab", korvane::kMaxOrder), {}};
  s.criterion = Curve(s.fit.values, "AIC", korvane::kMaxOrder, 0);
  if (s.criterion.empty()) throw ResultFileError(DisplayName(dir, "sita_aic.txt") + ": no value \"AIC1=\"");
  return s;
}

KorvaneSearch ReadKorvaneFTest(const fs::path& dir) {
  KorvaneSearch s{ReadOrderedEstimates(dir, "sita_f.txt", "ab", korvane::kMaxOrder), {}};
  // t1 belongs to order 2, hence the shift of 1 and a last label one below the highest order.
  s.criterion = Curve(s.fit.values, "t", korvane::kMaxOrder - 1, 1);
  if (s.criterion.empty()) throw ResultFileError(DisplayName(dir, "sita_f.txt") + ": no value \"t1=\"");
  return s;
}

OrderedEstimates ReadKorvanePure(const fs::path& dir) {
  return ReadOrderedEstimates(dir, "sita.txt", "ab", korvane::kMaxOrder);
}

KorvanePairs ReadKorvanePairs(const fs::path& dir) {
  KorvanePairs p;
  // Column count 0 lets the first row set the width, so a table of a smaller search is accepted
  // too.
  p.table = ReadTable(dir, "aic.txt", 0, 1, static_cast<std::size_t>(korvane::kMaxOrder));
  const LabelledValues chosen = ReadLabelledValues(dir, "aic1.txt");
  const std::string name = DisplayName(dir, "aic1.txt");
  p.na = OrderOf(chosen, "na", korvane::kMaxOrder, name);
  p.nb = OrderOf(chosen, "nb", korvane::kMaxOrder, name);
  return p;
}

LumiskModel ReadLumiskModel(const fs::path& dir, bool model_one) {
  return {ReadOrderedEstimates(dir, lumisk::ResultsFileName(model_one, 2), "ab", lumisk::kMaxOrder),
          ReadOrderedEstimates(dir, lumisk::ResultsFileName(model_one, 3), "abc", lumisk::kMaxOrder)};
}

// ZZZ.txt does not say which model it belongs to, so the write times of the two CARMA results
// files decide. Copying the folder without keeping those times can change the answer.
LumiskResiduals ReadLumiskResiduals(const fs::path& dir) {
  std::error_code e1, e2;
  const std::string one_file = lumisk::ResultsFileName(true, 3);
  const std::string two_file = lumisk::ResultsFileName(false, 3);
  // With an error code, a missing file sets e1 or e2 instead of throwing, and its time must then
  // not be compared.
  const auto one = fs::last_write_time(ResultPath(dir, one_file), e1);
  const auto two = fs::last_write_time(ResultPath(dir, two_file), e2);
  if (e1 && e2) throw ResultFileError(DisplayName(dir, one_file) + ", " + two_file + ": both missing");
  LumiskResiduals r;
  // Model one if the other file is missing, or if both exist and its own is strictly newer; equal
  // times give model two.
  r.model_one = e2 || (!e1 && one > two);
  const auto first = static_cast<std::size_t>(lumisk::kFirstRow);
  // Asking for first + 2 rows guarantees at least two residuals for each fit.
  const auto rows = ReadTable(dir, "ZZZ.txt", 3, first + 2, kManyRows);
  for (std::size_t k = first; k < rows.size(); ++k) {
    // Column 0 is the output, 1 the CAR fit and 2 the CARMA fit; rows before first are skipped.
    r.car.push_back(rows[k][0] - rows[k][1]);
    r.carma.push_back(rows[k][0] - rows[k][2]);
  }
  return r;
}

}  // namespace sysid::results
