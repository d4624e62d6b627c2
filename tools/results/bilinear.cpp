/*
 * Rebuilds a bilinear conversion from a recorded run and converts its result back, so that the
 * typed and returned functions can be compared. ReadBilinear parses the typed answers first,
 * because their order decides how many coefficients ParseConverted must find in the program's
 * output. ConvertBack then feeds those printed coefficients to RunBilinear through string streams,
 * as a dialogue in the opposite direction, and ParseConverted reads that output too. Malformed
 * text at either parsing step raises a ResultFileError.
 */
#include "bilinear.h"

#include <cmath>
#include <sstream>

#include "isvarde.h"
#include "labelled_values.h"
#include "run_record.h"
#include "signal_file.h"

namespace sysid::results {
namespace {

TransferFunction FunctionOf(const PrintedCoefficients& c, bool discrete, double sample_time) {
  return {Values(c.numerator), Values(c.denominator), discrete, sample_time};
}

// `printed` converted in the direction opposite to `dialogue`'s by the suite's
// own transform (Jorvick's dialogue, which writes no file).
PrintedCoefficients ConvertBack(const BilinearDialogue& dialogue, const PrintedCoefficients& printed) {
  std::ostringstream typed;
  // Seventeen significant digits bring a double back unchanged from text, so this formatting adds
  // no error of its own to the round trip.
  typed.precision(17);
  // The direction is flipped here. A typed dialogue of order 1, sample time 0.5 and direction 1
  // becomes "1 0.5 0", followed by two numerator and two denominator coefficients.
  typed << dialogue.order << ' ' << dialogue.sample_time.value << ' ' << (dialogue.s_to_z ? 0 : 1);
  for (const auto* list : {&printed.numerator, &printed.denominator}) {
    for (const Number& n : *list) typed << ' ' << n.value;
  }
  std::istringstream in(typed.str());
  std::ostringstream out, err;
  if (isvarde::RunBilinear(isvarde::kJorvick, std::filesystem::temp_directory_path(), in, out,
                           err) != 0) {
    throw ResultFileError("the transform back failed: " + err.str());
  }
  return ParseConverted(out.str(), dialogue.order, "the transform back");
}

}  // namespace

TransferFunction BilinearDialogue::Typed() const {
  return {Values(numerator), Values(denominator), !s_to_z, sample_time.value};
}

BilinearDialogue ParseDialogue(const std::string& text, const std::string& source) {
  std::istringstream in(text);
  std::vector<Number> numbers;
  std::string token;
  while (in >> token) {
    Number n{token, 0.0};
    if (!ParseSignalNumber(token, NumberKind::kReal, &n.value)) {
      throw ResultFileError(source + ": \"" + token + "\" is not a number");
    }
    numbers.push_back(std::move(n));
  }
  if (numbers.size() < 3) throw ResultFileError(source + ": fewer than 3 numbers");
  const double order = numbers[0].value;
  // Written as a negated range so that NaN, which fails both comparisons, is rejected as well. 2.5
  // passes the range but differs from its floor. Both tests must come before the cast to int.
  if (!(order >= 0 && order <= isvarde::kMaxBilinearOrder) || order != std::floor(order)) {
    throw ResultFileError(source + ": the order " + numbers[0].text + " is not one from 0 to " +
                          std::to_string(isvarde::kMaxBilinearOrder));
  }
  if (numbers[2].value != 0.0 && numbers[2].value != 1.0) {
    throw ResultFileError(source + ": the direction " + numbers[2].text + " is neither 1 nor 0");
  }
  BilinearDialogue d;
  d.order = static_cast<int>(order);
  const std::size_t terms = static_cast<std::size_t>(d.order) + 1;
  // Order 2 has 3 terms per polynomial, so exactly 9 numbers are needed. The check for at least 3
  // numbers above keeps the unsigned subtraction in the message from wrapping.
  if (numbers.size() != 3 + 2 * terms) {
    throw ResultFileError(source + ": " + std::to_string(numbers.size() - 3) +
                          " coefficients, not the 2N + 2 = " + std::to_string(2 * terms) +
                          " of order " + std::to_string(d.order));
  }
  d.sample_time = numbers[1];
  d.s_to_z = numbers[2].value == 1.0;
  // With order 2, the numerator takes indexes 3 to 5 and the denominator 6 to 8.
  const auto first = numbers.begin() + 3;
  d.numerator.assign(first, first + static_cast<std::ptrdiff_t>(terms));
  d.denominator.assign(first + static_cast<std::ptrdiff_t>(terms), numbers.end());
  return d;
}

PrintedCoefficients ParseConverted(const std::string& text, int order, const std::string& source) {
  const auto numerator = text.find("NUMERATOR");
  const auto denominator = text.find("DENOMINATOR");
  if (numerator == std::string::npos || denominator == std::string::npos || denominator < numerator) {
    throw ResultFileError(source + " holds no NUMERATOR and DENOMINATOR");
  }
  // Both halves use the same labels, e[0], e[1] and so on, so each is parsed from its own slice of
  // the text; parsed together, the labels would clash. Coefficients beyond `order` are not looked
  // at.
  const auto coefficients = [&](const std::string& part) {
    const LabelledValues values = ParseLabelledValues(part);
    std::vector<Number> list;
    for (int j = 0; j <= order; ++j) {
      const Number* e = FindCoefficient(values, 'e', j);
      if (e == nullptr) {
        throw ResultFileError(source + " holds no value e[" + std::to_string(j) +
                              "]= for the order " + std::to_string(order) + " of the dialogue");
      }
      list.push_back(*e);
    }
    return list;
  };
  return {coefficients(text.substr(numerator, denominator - numerator)),
          coefficients(text.substr(denominator))};
}

BilinearConversion ReadBilinear(const std::filesystem::path& dir, bool isvarde) {
  const TypedRun run = ReadTypedRun(dir);
  BilinearConversion c;
  c.input_file = run.input_file;
  c.dialogue = ParseDialogue(run.answers, (dir / run.input_file).string());
  // Isvarde writes the converted form to its result file; Jorvick only
  // prints it, and the run record keeps what it printed.
  const std::string result_file = isvarde ? isvarde::kIsvarde.result_file : "";
  c.source = isvarde ? result_file : "the console";
  const std::string text = isvarde ? ReadResultText(dir, result_file) : run.console;
  c.printed = ParseConverted(text, c.dialogue.order, isvarde ? DisplayName(dir, result_file) : "the console");
  const double t = c.dialogue.sample_time.value;
  // An s to z conversion yields a discrete function, so the flag is s_to_z itself here and its
  // negation for `back`, which matches the domain that Typed() reports.
  c.converted = FunctionOf(c.printed, c.dialogue.s_to_z, t);
  c.back = FunctionOf(ConvertBack(c.dialogue, c.printed), !c.dialogue.s_to_z, t);
  return c;
}

}  // namespace sysid::results
