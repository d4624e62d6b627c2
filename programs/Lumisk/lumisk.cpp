/*
 * Checks the fields, writes the two signal files and runs the two-pass estimation. RunEstimation
 * reads the signals, simulates the plant, then calls FitOrderRecursive twice on one LumiskRecords,
 * one RunTables and one RunFiles. The CAR pass has to come first, because its residuals, passed
 * through a data file, replace the noise signal that the CARMA pass regresses on. Inside a pass,
 * SearchOrder decides how far to go, while two callbacks drive a shared OrderRecursion. Data files
 * that cannot be created are collected in RunFiles and do not stop the run by themselves.
 */
#include "lumisk.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "data_file.h"
#include "equation_error.h"
#include "order_recursion.h"
#include "signal_file.h"
#include "text_file.h"
#include "text.h"

namespace sysid::lumisk {
namespace {

// The %s takes the names of the passes concerned, filled in at the end of RunEstimation.
constexpr const char* kSingularWarning =
    "warning: a normal matrix or Schur complement is singular in the %s pass; the estimates are "
    "without meaning";

enum class Reading {
  kRead,       // all the numbers asked for
  kNotOpened,  // the file cannot be opened
  kTooFew,     // it ends, or holds a token that is not a number, before the count
};

// The first `count` numbers of a signal file into the front of `target`; for
// a file that does not give them all, `reason` names it and says why and
// `target` is left alone.
Reading ReadInto(const std::filesystem::path& dir, const char* name, std::size_t count,
                 std::vector<double>& target, std::string* reason) {
  const SignalFileContents contents = ReadSignalFile(dir / name, count);
  *reason = DescribeShortfall(name, contents, count, NumberKind::kReal);
  // This test comes before the one on `reason`, since a file that was not opened must be told
  // apart from a short one: RunEstimation ends early on the first and refuses the second.
  if (!contents.opened) return Reading::kNotOpened;
  if (!reason->empty()) return Reading::kTooFew;
  // `target` may be longer than `count`. When the N - 10 residuals are read back into the N noise
  // values, the last ten keep their old contents until the shift that follows.
  std::copy(contents.values.begin(), contents.values.end(), target.begin());
  return Reading::kRead;
}

// Sets `*refused` to the field of `refusal`, when both are there.
void NoteRefused(const FieldRefusal& refusal, SignalField* refused) {
  if (refused != nullptr) *refused = refusal.field;
}

}  // namespace

FieldRefusal WhiteNoiseRefusal(const LumiskFields& fields) {
  FieldRefusal refusal = CheckNoiseParameters(fields.mean, fields.variance);
  return refusal ? refusal : CheckField(SignalField::kLength, fields.length, kMinLength, kMaxLength);
}

FieldRefusal MSequenceRefusal(const LumiskFields& fields) {
  return CheckField(SignalField::kRegisterLength, fields.register_length, kMinRegisterLength,
                    kMaxRegisterLength);
}

FieldRefusal RunRefusal(const LumiskFields& fields) {
  if (FieldRefusal refusal = MSequenceRefusal(fields)) return refusal;
  if (FieldRefusal refusal = CheckNotNegative(SignalField::kStart, fields.start)) return refusal;
  // The start is known not to be negative here. With the defaults 1023 - 103 = 920 values remain
  // for N = 600, so the run is accepted; a start of 424 would leave 599 and be refused.
  if (static_cast<long long>(fields.mseq_length) - fields.start < fields.length) {
    return {SignalField::kStart, kLengthCheckMessage};
  }
  return CheckField(SignalField::kLength, fields.length, kMinLength, kMaxLength);
}

std::string UnwrittenMessage(const char* base_name) {
  return std::string(base_name) + ".txt: cannot create the file";
}

bool PressWhiteNoise(const std::filesystem::path& dir, const LumiskFields& fields,
                     MessageSink& sink, SignalField* refused) {
  if (const FieldRefusal refusal = WhiteNoiseRefusal(fields)) {
    sink.Show(refusal.message);
    NoteRefused(refusal, refused);
    return false;
  }
  return GenerateWhiteNoise(dir / kWhiteNoiseFileName, fields.length, fields.mean,
                            fields.variance, sink);
}

bool PressMSequence(const std::filesystem::path& dir, LumiskFields& fields, MessageSink& sink,
                    SignalField* refused) {
  if (const FieldRefusal refusal = MSequenceRefusal(fields)) {
    sink.Show(refusal.message);
    NoteRefused(refusal, refused);
    return false;
  }
  fields.mseq_length = MSequenceLength(fields.register_length);
  // Success is judged by whether the generator showed a message, so its messages go through a sink
  // that remembers this.
  WatchedSink watched(sink);
  GenerateMSequence(dir / kMSequenceFileName, fields.register_length, watched);
  return !watched.shown();
}

const LumiskPlant& PlantOf(bool model_one) {
  // Lag j of kind t (0 for a, 1 for b, 2 for c) sits at 3 (j - 1) + t, so b2 of model one is entry
  // 4, 0.5. Entries not listed are zero-initialised, which ComposePanes relies on for orders above
  // the plant's.
  static const LumiskPlant kModelOne = {2, {-1.5, 1.0, -1.0, 0.7, 0.5, 0.2}};
  static const LumiskPlant kModelTwo = {5,
                                        {-1.185, 1.08, -1.0, 0.814, -0.745, 0.2, -0.518, 0.475,
                                         0.0, 0.349, -0.253, 0.0, -0.117, 0.123, 0.0}};
  return model_one ? kModelOne : kModelTwo;
}

std::vector<double> SimulatePlant(const LumiskPlant& plant, const std::vector<double>& u,
                                  const std::vector<double>& e) {
  // The noise filter has two terms whatever the plant's order.
  constexpr int kNoiseTerms = 2;
  EquationErrorPlant simulated;
  const auto& ref = plant.reference;
  for (int j = 1; j <= plant.order; ++j) {
    simulated.a.push_back(ref[kSeries * (j - 1)]);
    simulated.b.push_back(ref[kSeries * (j - 1) + 1]);
  }
  // The c terms are entries 2 and 5, that is -1.0 and 0.2 for both plants.
  for (int j = 1; j <= kNoiseTerms; ++j) simulated.c.push_back(ref[kSeries * (j - 1) + 2]);
  return SimulateEquationError(simulated, u, e);
}

int ChartValue(double value, bool model_one) {
  // Clamping happens while the value is still a double, because casting a double outside the
  // integer's range is undefined behaviour.
  const auto clamp_to_int = [](double v) {
    return static_cast<long long>(std::clamp(v, static_cast<double>(INT_MIN),
                                             static_cast<double>(INT_MAX)));
  };
  const double scaled = std::trunc(10 * value);
  // std::clamp lets NaN through, so it has to be caught before the cast.
  if (std::isnan(scaled)) return 0;
  long long chart = clamp_to_int(scaled);
  // The factor applies after truncation: 1.27 gives 12 and then 48, not 50. The product is formed
  // in long long, where four times any int fits.
  if (!model_one) chart = clamp_to_int(static_cast<double>(chart * 4));
  return static_cast<int>(chart);
}

// With criteria -50, -80, -75 the search accepts 1 and 2, fits 3, stops and returns 2; order 4 is
// never fitted. Each accept runs directly after the criterion of the same order, so both callbacks
// can share the state of the latest fit.
int SearchOrder(int max_order, const std::function<double(int order)>& criterion,
                const std::function<void(int order)>& accept) {
  double smallest = criterion(1);
  accept(1);
  int best = 1;
  for (int order = 2; order <= max_order; ++order) {
    const double aic = criterion(order);
    // Written as a negation so that NaN ends the search. If order 1 itself gives NaN, no later
    // value compares smaller and order 1 stands.
    if (!(aic < smallest)) break;
    smallest = aic;
    best = order;
    accept(order);
  }
  return best;
}

// Both tables start at zero, and the passes fill their columns only from row 10, so the first ten
// rows of the two fit columns stay 0.
RunTables::RunTables(int length, bool model_one)
    : length(length),
      model_one(model_one),
      chart(static_cast<std::size_t>(length) * kSeries, 0),
      output(static_cast<std::size_t>(length) * kSeries, 0.0) {}

void RunTables::Set(int row, int column, double value) {
  chart[row * kSeries + column] = ChartValue(value, model_one);
  output[row * kSeries + column] = value;
}

void RunFiles::WriteData(const char* base_name, const double* values, int rows, int cols) {
  // The lookup runs only after a failed write and keeps a name from being noted twice; "e_CARMA"
  // is written twice in a run.
  if (!WriteDataFile(dir_, base_name, values, rows, cols, DataFileFormat::kSignAligned) &&
      !Unwritten(base_name)) {
    unwritten_.push_back(UnwrittenMessage(base_name));
  }
}

bool RunFiles::Unwritten(const char* base_name) const {
  return std::find(unwritten_.begin(), unwritten_.end(), UnwrittenMessage(base_name)) !=
         unwritten_.end();
}

bool RunFiles::WriteText(const std::string& utf8_name, const std::string& utf8_text) {
  try {
    WriteTextFile(dir_, utf8_name, ToOutputText(utf8_text));
    return true;
  } catch (const RunError& e) {
    // The message becomes the last entry, which RunEstimation takes as its end reason when the
    // CARMA results file fails.
    unwritten_.push_back(e.what());
    return false;
  }
}

OrderFit FitOrderRecursive(const LumiskRecords& records, int m, RunTables& tables,
                           RunFiles& files) {
  const int length = static_cast<int>(records.y.size());
  const int rows = length - kFirstRow;
  // The flag marks the signal that enters with its sign reversed. The order of this list sets the
  // order of the columns in a block, and so the interleaving of theta by lag: a, b, then c.
  std::vector<LagSignal> signals = {{records.y.data(), true}, {records.u.data(), false}};
  if (m == 3) signals.push_back({records.e.data(), false});
  OrderRecursion recursion({records.y.begin() + kFirstRow, records.y.end()}, m);

  OrderFit fit;
  fit.block_width = m;
  // Each call adds only the columns of one more lag to the recursion, so orders must come as 1, 2,
  // 3 and so on without gaps.
  const auto criterion = [&](int order) {
    const std::vector<double> block = LagBlock(signals, kFirstRow, rows, order);
    if (order == 1) {
      recursion.Start(block);
    } else {
      recursion.Raise(block);
    }
    // With 590 rows, a loss of 59, m = 2 and order 2 this is 590 * log10(0.1) + 8 = -582. A loss
    // of zero gives minus infinity, which no later order can undercut.
    fit.aic[order] = rows * std::log10(recursion.loss() / rows) + m * m * order;
    fit.orders_tried = order;
    fit.theta_of_order.push_back(recursion.theta());
    return fit.aic[order];
  };
  std::vector<double> best_residual;
  // The selected values are copied out on acceptance, so fitting an order that is then rejected
  // does not disturb them.
  const auto accept = [&](int order) {
    fit.aic[0] = fit.aic[order];
    fit.best_order = order;
    fit.best_theta = recursion.theta();
    fit.singular = recursion.singular();
    if (m == 2) best_residual = recursion.residual();
    for (int k = kFirstRow; k < length; ++k) {
      // The prediction starts at time 10, hence the offset. Column 1 belongs to the CAR pass and
      // column 2 to the CARMA pass.
      tables.Set(k, m - 1, recursion.prediction()[k - kFirstRow]);
    }
    // This comes after everything has been read from the accepted fit, and before the next Raise.
    // Order 1 was set up by Start and skips it.
    if (order > 1) recursion.ExtendInverse();
  };
  SearchOrder(kMaxOrder, criterion, accept);
  // The pass's data file holds what the last accepted order left.
  if (m == 2) files.WriteData("e_CARMA", best_residual.data(), rows, 1);
  // The table is complete only now: column 0 was set by RunEstimation and column 1 by the CAR pass
  // on the same object.
  if (m == 3) files.WriteData("ZZZ", tables.output.data(), length, kSeries);
  return fit;
}

std::string ResultsFileName(bool model_one, int m) {
  return std::string("sita") + (model_one ? "_模型一" : "_模型二") + (m == 2 ? "_CAR" : "_CARMA") +
         ".txt";
}

std::string ResultsText(const OrderFit& fit) {
  const int m = fit.block_width;
  const int best = fit.best_order;
  const std::vector<double>& theta = fit.best_theta;
  std::string text = "AIC最终辨识结果为：\n";
  text += StrFormat("\nna=%d", best);
  text += StrFormat("\nnb=%d", best);
  if (m == 2) {
    text += "\n\n";
    text += "       a[i]              b[i]\n";
  } else {
    text += StrFormat("\nnc=%d\n\n", best);
    text += "       a[i]              b[i]              c[i]\n";
  }
  for (int j = 1; j <= best; ++j) {
    text += StrFormat("a[%d]=%10.6f   ", j, theta[m * (j - 1)]);
    text += StrFormat("b[%d]=%10.6f   ", j, theta[m * (j - 1) + 1]);
    text += m == 3 ? StrFormat("c[%d]=%10.6f\n", j, theta[m * (j - 1) + 2]) : std::string("\n");
  }
  text += "\n\nAIC值：\n";
  // Only accepted orders are listed; the criterion of a rejected order stays in `fit.aic` but is
  // not printed.
  for (int j = 1; j <= best; ++j) text += StrFormat("AIC%d=   %10.6f\n", j, fit.aic[j]);
  return text;
}

// Theta is read with stride 3, so `fit` must come from the CARMA pass. The outer loops run over
// the kinds, which lists all a before all b and all c.
PaneTexts ComposePanes(const LumiskPlant& plant, const OrderFit& fit) {
  // The formats of the kinds a, b and c in each pane.
  static constexpr const char* kReference[kSeries] = {"a%d=%.3f\n", "b%d=%.3f\n", "c%d=%.3f\n"};
  static constexpr const char* kEstimate[kSeries] = {"a%d=%.6f\n", "b%d=%.6f\n", "c%d=%.6f\n"};
  static constexpr const char* kError[kSeries] = {"a%d: %.6f\n", "b%d: %.6f\n", "c%d: %.6f\n"};
  const auto& ref = plant.reference;
  const std::vector<double>& theta = fit.best_theta;
  PaneTexts panes;
  for (int t = 0; t < kSeries; ++t) {
    // The noise model of both plants has two coefficients.
    const int reference_order = t == 2 ? 2 : plant.order;
    for (int j = 1; j <= reference_order; ++j) {
      panes.parameters += StrFormat(kReference[t], j, ref[kSeries * (j - 1) + t]);
    }
  }
  for (int t = 0; t < kSeries; ++t) {
    for (int j = 1; j <= fit.best_order; ++j) {
      const double estimate = theta[kSeries * (j - 1) + t];
      panes.estimates += StrFormat(kEstimate[t], j, estimate);
      // Above the plant's order the reference is 0, so the error shown is the size of the estimate
      // itself. Orders up to 10 reach entry 29 at most, the last of the array.
      panes.errors += StrFormat(kError[t], j, std::fabs(estimate - ref[kSeries * (j - 1) + t]));
    }
  }
  return panes;
}

bool ReportResults(RunFiles& files, bool model_one, const OrderFit& fit, PaneTexts* panes) {
  if (!files.WriteText(ResultsFileName(model_one, fit.block_width), ResultsText(fit))) {
    return false;
  }
  if (fit.block_width == 3) *panes = ComposePanes(PlantOf(model_one), fit);
  return true;
}

EstimationResult RunEstimation(const std::filesystem::path& dir, const LumiskFields& fields,
                               MessageSink& sink) {
  (void)EncodingFromEnvironment();  // an unknown setting fails before any output
  EstimationResult result;
  if (const FieldRefusal refusal = RunRefusal(fields)) {
    sink.Show(refusal.message);
    result.refused_field = refusal.field;
    return result;
  }
  const int length = fields.length;
  const int start = fields.start;
  const bool model_one = fields.model_one;
  LumiskRecords records;
  // Sized for the skipped values too, since the size of each vector is the count read from its
  // file: 600 + 103 = 703 numbers with the defaults.
  records.u.assign(static_cast<std::size_t>(length) + start, 0.0);
  records.e.assign(length, 0.0);
  const std::pair<const char*, std::vector<double>*> signals[] = {
      {kMSequenceFileName, &records.u}, {kWhiteNoiseFileName, &records.e}};
  for (const auto& [name, target] : signals) {
    const Reading reading = ReadInto(dir, name, target->size(), *target, &result.end_reason);
    if (reading == Reading::kNotOpened) {
      result.outcome = RunOutcome::kEndedEarly;
      return result;
    }
    if (reading == Reading::kTooFew) {
      // A file that an earlier press wrote for other fields: the run does
      // not put zeros in place of the values it lacks.
      sink.Show(result.end_reason + "; write it again for these fields");
      // The outcome is still kRefused and the user has seen the message, so no end reason is left
      // behind.
      result.end_reason.clear();
      return result;
    }
  }
  // From here on a return before the report counts as an early end.
  result.outcome = RunOutcome::kEndedEarly;
  // Skip the first p values of the M-sequence.
  for (int i = 0; i < length; ++i) records.u[i] = records.u[start + i];
  records.u.resize(length);
  records.y = SimulatePlant(PlantOf(model_one), records.u, records.e);

  RunFiles files(dir);
  files.WriteData("u", records.u.data(), length, 1);
  files.WriteData("z", records.y.data(), length, 1);
  files.WriteData("e_CAR", records.e.data(), length, 1);
  RunTables tables(length, model_one);
  // Done before the first ten outputs are zeroed for the CARMA pass, so the tables keep the real
  // ones.
  for (int k = 0; k < length; ++k) tables.Set(k, 0, records.y[k]);

  result.car = FitOrderRecursive(records, 2, tables, files);
  // The result is ignored: a CAR results file that cannot be created is only noted, and the run
  // goes on.
  ReportResults(files, model_one, result.car, &result.panes);

  // The noise estimate: the CAR residual of each time k >= 10, the first ten
  // samples of all three signals zero.
  const std::size_t residuals = length - kFirstRow;
  // When the CAR pass could not write "e_CARMA.txt", what the file holds is
  // not this run's residuals.
  if (files.Unwritten("e_CARMA")) {
    result.unwritten = files.unwritten();
    result.end_reason = UnwrittenMessage("e_CARMA");
    return result;
  }
  // A short file also ends the run early here, with the reason that ReadInto left.
  if (ReadInto(dir, "e_CARMA.txt", residuals, records.e, &result.end_reason) != Reading::kRead) {
    result.unwritten = files.unwritten();
    return result;
  }
  // Moving up in place must run from the end: e[599] takes e[589] and lastly e[10] takes e[0].
  // Ascending order would repeat the first ten residuals. Zeroing the front has to wait until
  // these sources have been moved.
  for (int k = length - 1; k >= kFirstRow; --k) records.e[k] = records.e[k - kFirstRow];
  for (int k = 0; k < kFirstRow; ++k) records.e[k] = records.u[k] = records.y[k] = 0.0;
  files.WriteData("e_CARMA", records.e.data(), length, 1);

  // The targets start at time 10 and are unchanged; only lagged values from earlier times now
  // count as 0.
  result.carma = FitOrderRecursive(records, 3, tables, files);
  const bool reported = ReportResults(files, model_one, result.carma, &result.panes);
  result.unwritten = files.unwritten();
  if (!reported) {
    result.end_reason = result.unwritten.back();
    return result;
  }
  result.outcome = RunOutcome::kPresented;
  result.length = length;
  result.chart = std::move(tables.chart);
  result.output = std::move(tables.output);
  if (result.car.singular || result.carma.singular) {
    // At least one pass is singular here, so a regular CARMA pass leaves only CAR to name.
    const char* passes = !result.carma.singular ? "CAR"
                         : result.car.singular  ? "CAR, CARMA"
                                                : "CARMA";
    result.warning = StrFormat(kSingularWarning, passes);
  }
  return result;
}

}  // namespace sysid::lumisk
