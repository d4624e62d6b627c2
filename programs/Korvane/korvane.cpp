/*
 * Carries a run from the dialog's fields to the texts it shows. KorvaneRun checks the fields, has
 * both signal files generated, calls the chosen method and passes on its warning. Signals travel
 * through files in the working directory: ReadDataSet reads them back and simulates the plant
 * output z from them. The order choices are plain functions of numbers, and the internal helpers
 * write records and summaries and compose the panes.
 */
#include "korvane.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <ios>
#include <iterator>
#include <system_error>

#include "data_file.h"
#include "equation_error.h"
#include "korvane_internal.h"
#include "signal_file.h"
#include "text_file.h"
#include "text.h"

namespace sysid::korvane {
namespace {

// The plant: A(q^-1) = 1 + a1 q^-1 + ... + a5 q^-5, B(q^-1) = b1 q^-1 + ... + b5 q^-5.
constexpr int kPlantOrder = 5;
// Signs are those of A(q^-1), opposite to the difference equation: a1 = -1.185 appears there as
// +1.185 z(k-1). The b coefficients keep their sign.
constexpr double kPlantACoefficients[kPlantOrder] = {-1.185, 0.814, -0.518, 0.349, -0.117};
constexpr double kPlantBCoefficients[kPlantOrder] = {1.08, -0.745, 0.475, -0.253, 0.123};

// `length` values of `file` after skipping `skip`, as "%lf " reads them: the
// conversion stops at the end of the file or at a token that is not a
// number, and the values it does not reach stay 0.
std::optional<std::vector<double>> ReadRecord(const std::filesystem::path& dir, const char* name,
                                              int length, int skip, std::string* problem) {
  const std::filesystem::path file = dir / name;
  // Converted before adding, so that a large start position cannot overflow int.
  const std::size_t wanted = static_cast<std::size_t>(skip) + static_cast<std::size_t>(length);
  const SignalFileContents contents = ReadSignalFile(file, wanted);
  if (!contents.opened) {
    *problem = DescribeShortfall(name, contents, wanted, NumberKind::kReal);
    return std::nullopt;
  }
  std::vector<double> values(length, 0.0);
  // The second bound covers a short file. With skip 63 and length 600, 663 values are requested
  // and entries 63 to 662 copied; if the file holds only 100, the first 37 are copied and the rest
  // stay 0.
  for (std::size_t i = 0; i < values.size() && skip + i < contents.values.size(); ++i) {
    values[i] = contents.values[skip + i];
  }
  return values;
}

}  // namespace

// Indices outside 1 to 5 give 0, which lets ComposePanes compare estimates of a higher order with
// the plant.
double PlantA(int i) { return i >= 1 && i <= kPlantOrder ? kPlantACoefficients[i - 1] : 0.0; }
double PlantB(int i) { return i >= 1 && i <= kPlantOrder ? kPlantBCoefficients[i - 1] : 0.0; }

std::vector<double> SimulatePlant(const std::vector<double>& u, const std::vector<double>& e) {
  const EquationErrorPlant plant{{std::begin(kPlantACoefficients), std::end(kPlantACoefficients)},
                                 {std::begin(kPlantBCoefficients), std::end(kPlantBCoefficients)},
                                 {}};
  return SimulateEquationError(plant, u, e);
}

// With loss equal to rows the logarithm vanishes: 100 rows and order 2 give 0 + 8 + 100 = 108.
double AicOfOrder(double loss, int rows, int order) {
  return rows * std::log10(loss / rows) + 2 * (order + order) + rows;
}

double AicOfPair(double loss, int rows, int na, int nb) {
  return rows * std::log10(loss / rows) + rows + 2 * (na + nb);
}

// For 590 rows, order 2 and losses 3 and 2 this is 588 * 1 / 4 = 147. A loss of 0 divides by zero
// and gives an infinity or not a number; the latter does not pass the threshold test in
// ChooseFTestOrder.
double FStatistic(double loss_below, double loss, int rows, int order) {
  return (rows - 2 * order + 2) * (loss_below - loss) / (2 * loss);
}

// For {5, 3, 3, 1} order 2 improves on order 1, the tie at order 3 stops the scan, and the result
// is {2, 3}; the 1 is not looked at. If nothing stops it, last is the number of criteria.
AicOrderChoice ChooseAicOrder(const std::vector<double>& aic) {
  int selected = 1;
  for (int n = 2; n <= static_cast<int>(aic.size()); ++n) {
    // Written as a negated less-than so that not a number also stops the scan; a plain >= would
    // let it through.
    if (!(aic[n - 1] < aic[selected - 1])) return {selected, n};
    selected = n;
  }
  return {selected, static_cast<int>(aic.size())};
}

// Scans to the end instead of stopping at the first failure: {5, 1, 4} gives order 4 although
// order 3 did not pass. The offset 2 is there because t[0] belongs to order 2.
int ChooseFTestOrder(const std::vector<double>& t) {
  int selected = 1;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] > kFTestThreshold) selected = static_cast<int>(i) + 2;
  }
  return selected;
}

// The strict comparison keeps the first of equal entries and passes over not a number. Index 7,
// for example, is the pair na = 2, nb = 3.
int ChoosePureAicPair(const std::vector<double>& table) {
  double best = kPureAicStart;
  int selected = 0;
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i] < best) {
      best = table[i];
      selected = static_cast<int>(i);
    }
  }
  return selected;
}

int CurvePoint(double scaled) {
  // Tested first because both range comparisons are false for not a number, and converting it, or
  // a value beyond int, is undefined behaviour.
  if (std::isnan(scaled)) return 0;
  if (scaled >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (scaled <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(scaled);
}

double SignedRoot(double value) { return value < 0 ? -std::sqrt(-value) : std::sqrt(value); }

FieldRefusal KorvaneRunRefusal(const KorvaneFields& fields) {
  const int n = fields.register_length;
  // The register length comes first because the sequence length, on which the later limits rest,
  // is computed from it.
  if (FieldRefusal refusal =
          CheckField(SignalField::kRegisterLength, n, kMinRegisterLength, kMaxRegisterLength)) {
    return refusal;
  }
  // Compares with the sequence length held in the fields; the checks further down use the one
  // computed from n, so they hold even if the two differ.
  if (fields.length >= fields.sequence_length) {
    return {SignalField::kLength, StrFormat("数据长度的值必须小于M序列长度，请输入一个小于%d的数值!",
                                            fields.sequence_length)};
  }
  const int sequence_length = MSequenceLength(n);
  // n = 3 gives 7 values, so at most 6 samples, and the range of the next check would be empty.
  // Refusing n here puts the cursor in the field that has to change.
  if (sequence_length - 1 < kMinDataLength) {
    return {SignalField::kRegisterLength,
            RangeMessage(FieldName(SignalField::kRegisterLength), n, kMinUsableRegisterLength,
                         kMaxRegisterLength)};
  }
  if (FieldRefusal refusal =
          CheckField(SignalField::kLength, fields.length, kMinDataLength, sequence_length - 1)) {
    return refusal;
  }
  if (FieldRefusal refusal =
          CheckField(SignalField::kStart, fields.start, 0, sequence_length - fields.length)) {
    return refusal;
  }
  return CheckNoiseParameters(fields.mean, fields.variance);
}

KorvaneRunOutcome KorvaneRun(const std::filesystem::path& dir, const KorvaneFields& fields,
                             MessageSink& sink) {
  KorvaneRunOutcome outcome;
  if (const FieldRefusal refusal = KorvaneRunRefusal(fields)) {
    sink.Show(refusal.message);
    outcome.refused_field = refusal.field;
    return outcome;
  }
  // A failed generator is recognised by the message it shows, so the sink is wrapped to notice
  // one. After a failure of the first generator the second is not run.
  WatchedSink generators(sink);
  GenerateMSequence(dir / kMSequenceFileName, fields.register_length, generators, "ERROR");
  if (!generators.shown()) {
    GenerateWhiteNoise(dir / kWhiteNoiseFileName, fields.length, fields.mean, fields.variance,
                       generators);
  }
  // A signal file that could not be written holds what an earlier run left.
  if (generators.shown()) return outcome;
  switch (fields.method) {
    case kOrderRecursionAicIndex:
      outcome.result = OrderRecursionAic(dir, fields.length, fields.start);
      break;
    case kFTestIndex:
      outcome.result = FTestSearch(dir, fields.length, fields.start);
      break;
    case kPureAicIndex:
      outcome.result = PureAicSearch(dir, fields.length, fields.start);
      break;
    default:
      return outcome;
  }
  // The default case has returned, so result is filled here. A run that ended early shows no
  // message; its reason stays in problem.
  if (outcome.result->completed && !outcome.result->warning.empty()) {
    sink.Show(outcome.result->warning);
  }
  return outcome;
}

namespace internal {

// An empty string means the values are usable. The start has no upper limit here, since ReadRecord
// fills values beyond the file with 0.
std::string RecordLengthProblem(int length, int start) {
  if (const FieldRefusal refusal =
          CheckField(SignalField::kLength, length, kMinDataLength, kMaxDataLength)) {
    return refusal.message;
  }
  return CheckNotNegative(SignalField::kStart, start).message;
}

std::optional<PlantRecords> ReadDataSet(const std::filesystem::path& dir, int length, int start,
                                        InputStart input, std::string* problem) {
  *problem = RecordLengthProblem(length, start);
  if (!problem->empty()) return std::nullopt;
  // Only the input is shifted; the noise is read from its first value in either case.
  const int skip = input == InputStart::kAfterStart ? start : 0;
  std::optional<std::vector<double>> u = ReadRecord(dir, kMSequenceFileName, length, skip, problem);
  if (!u) return std::nullopt;
  std::optional<std::vector<double>> e = ReadRecord(dir, kWhiteNoiseFileName, length, 0, problem);
  if (!e) return std::nullopt;
  PlantRecords records{std::move(*u), std::move(*e), {}};
  // Uses the members of records, because the two optionals have been moved from.
  records.z = SimulatePlant(records.u, records.e);
  return records;
}

// Bare pointers are passed on, so count must not exceed the size of the three vectors.
void WriteRecords(const std::filesystem::path& dir, const PlantRecords& records, int count,
                  const char* u_name, const char* e_name, const char* z_name) {
  WriteDataFile(dir, u_name, records.u.data(), count, 1, DataFileFormat::kFixedWidth);
  WriteDataFile(dir, e_name, records.e.data(), count, 1, DataFileFormat::kFixedWidth);
  WriteDataFile(dir, z_name, records.z.data(), count, 1, DataFileFormat::kFixedWidth);
}

void ComposePanes(const std::vector<double>& a_hat, const std::vector<double>& b_hat,
                  KorvaneResult* result) {
  const int na = static_cast<int>(a_hat.size());
  const int nb = static_cast<int>(b_hat.size());
  std::string reference = "模型参数：";
  std::string estimate = "辨识参数：";
  std::string error = "辨识误差：";
  for (int i = 1; i <= na; ++i) {
    reference += StrFormat("\na%d=%.3f", i, PlantA(i));
    estimate += StrFormat("\na%d=%.6f", i, a_hat[i - 1]);
    error += StrFormat("\na%d=%.6f", i, std::fabs(a_hat[i - 1] - PlantA(i)));
  }
  for (int i = 1; i <= nb; ++i) {
    reference += StrFormat("\nb%d=%.3f", i, PlantB(i));
    estimate += StrFormat("\nb%d=%.6f", i, b_hat[i - 1]);
    error += StrFormat("\nb%d=%.6f", i, std::fabs(b_hat[i - 1] - PlantB(i)));
  }
  result->reference_pane = std::move(reference);
  result->estimate_pane = std::move(estimate);
  result->error_pane = std::move(error);
}

// On a RunError the reason goes into result->problem and the return value is false; completed is
// left to the caller. Other exceptions pass through.
bool WriteSummary(const std::filesystem::path& dir, std::string_view name,
                  std::string_view utf8_text, KorvaneResult* result) {
  try {
    WriteTextFile(dir, name, ToOutputText(utf8_text));
    return true;
  } catch (const RunError& e) {
    result->problem = e.what();
    return false;
  }
}

}  // namespace internal
}  // namespace sysid::korvane
