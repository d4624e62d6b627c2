/*
 * Generates the two signal files and identifies a simulated plant from them. RunEstimation checks
 * its fields, reads both signals back from the working folder, simulates the plant output and fits
 * twice through FitOrderRecursive. The first fit, without noise terms, leaves its residuals in
 * e_CARMA.txt; they are read back and shifted into place as the noise signal of the second fit.
 * Both fits fill columns of one RunTables, and one RunFiles collects the names of files that could
 * not be created. The signal files must exist before an estimation starts.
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

constexpr const char* kRefusedLength =
    "N=%d: 白噪声长度必须大于 10 (the record length must be greater than 10: the "
    "regression rows are the times 10 .. N-1)";
constexpr const char* kRefusedStart =
    "p=%d: M序列位置不能为负 (the start position in the M-sequence must not be negative)";
// Both %s take the names of the passes, so the caller gives the same text twice.
constexpr const char* kSingularWarning =
    "警告：%s 的法方程矩阵奇异，辨识结果无意义 (warning: a normal matrix or Schur complement "
    "is singular in the %s pass; the estimates are without meaning)";

// Records whether a message went through `inner`.
class WatchedSink : public MessageSink {
 public:
  explicit WatchedSink(MessageSink& inner) : inner_(inner) {}
  void Show(std::string_view utf8_text) override {
    shown_ = true;
    inner_.Show(utf8_text);
  }
  bool shown() const { return shown_; }

 private:
  // Held by reference: the sink passed in has to outlive this object.
  MessageSink& inner_;
  bool shown_ = false;
};

// The numbers read from a signal file into the front of `target`; unread
// values keep what they held. False when the file cannot be opened.
bool ReadInto(const std::filesystem::path& dir, const char* name, std::size_t count,
              std::vector<double>& target, std::string* reason) {
  const SignalFileContents contents = ReadSignalFile(dir / name, count);
  // Only a file that cannot be opened counts as a failure here; one with fewer numbers than asked
  // for still returns true.
  if (!contents.opened) {
    *reason = DescribeShortfall(name, contents, count, NumberKind::kReal);
    return false;
  }
  // The copy does not enlarge the target, so callers size it for the count they ask for before
  // calling.
  std::copy(contents.values.begin(), contents.values.end(), target.begin());
  return true;
}

}  // namespace

bool PressWhiteNoise(const std::filesystem::path& dir, const LumiskFields& fields,
                     MessageSink& sink) {
  return GenerateWhiteNoise(dir / kWhiteNoiseFileName, fields.length, fields.mean,
                            fields.variance, sink);
}

// Success is judged by silence: a message shown during generation makes this false, even if a
// length came back.
bool PressMSequence(const std::filesystem::path& dir, LumiskFields& fields, MessageSink& sink) {
  WatchedSink watched(sink);
  const int length = GenerateMSequence(dir / kMSequenceFileName, fields.register_length, watched);
  // A length of zero or less leaves the earlier M-sequence length in the fields.
  if (length > 0) fields.mseq_length = length;
  return !watched.shown();
}

// Coefficients lie lag by lag as a, b, c. Model one therefore reads a1=-1.5, b1=1.0, c1=-1.0,
// a2=0.7, b2=0.5, c2=0.2. The plants are function statics, so the returned reference stays valid
// after the call.
const LumiskPlant& PlantOf(bool model_one) {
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
    // Undoes the interleaving: lag 2 starts at index 3, with a2 at 3 and b2 at 4.
    simulated.a.push_back(ref[kSeries * (j - 1)]);
    simulated.b.push_back(ref[kSeries * (j - 1) + 1]);
  }
  for (int j = 1; j <= kNoiseTerms; ++j) simulated.c.push_back(ref[kSeries * (j - 1) + 2]);
  return SimulateEquationError(simulated, u, e);
}

// Converts a value to chart units, cutting toward zero: 1.2345 becomes 12, and 48 for model two;
// -0.19 becomes -1. Clamping happens while the value is still a double, because converting one
// that does not fit the integer type is undefined.
int ChartValue(double value, bool model_one) {
  const auto clamp_to_int = [](double v) {
    return static_cast<long long>(std::clamp(v, static_cast<double>(INT_MIN),
                                             static_cast<double>(INT_MAX)));
  };
  const double scaled = std::trunc(10 * value);
  // Has to come before the clamp, which would pass NaN on to the integer conversion. Infinities go
  // through and end at the limits of int.
  if (std::isnan(scaled)) return 0;
  long long chart = clamp_to_int(scaled);
  // The product is formed in long long, where four times an int always fits, and is then clamped
  // again.
  if (!model_one) chart = clamp_to_int(static_cast<double>(chart * 4));
  return static_cast<int>(chart);
}

// Stops at the first order that does not lower the criterion. For the values 5.0, 3.0, 3.5 it
// accepts orders 1 and 2, evaluates 3 and returns 2, without looking at order 4. An accept call
// directly follows the criterion call for the same order, which FitOrderRecursive relies on. Order
// 1 is evaluated whatever max_order is.
int SearchOrder(int max_order, const std::function<double(int order)>& criterion,
                const std::function<void(int order)>& accept) {
  double smallest = criterion(1);
  accept(1);
  int best = 1;
  for (int order = 2; order <= max_order; ++order) {
    const double aic = criterion(order);
    // Written as a negation so that NaN ends the search too, as does an equal value.
    if (!(aic < smallest)) break;
    smallest = aic;
    best = order;
    accept(order);
  }
  return best;
}

// Both tables are stored row by row, one row per time and one column per series: the plant output,
// the CAR fit and the CARMA fit. They start at zero, so times without a prediction stay zero.
RunTables::RunTables(int length, bool model_one)
    : length(length),
      model_one(model_one),
      chart(static_cast<std::size_t>(length) * kSeries, 0),
      output(static_cast<std::size_t>(length) * kSeries, 0.0) {}

// Keeps the two tables in step: the chart gets the scaled integer, the output table the value
// itself. Row 10, column 2 is index 32 in both. The indices are not checked.
void RunTables::Set(int row, int column, double value) {
  chart[row * kSeries + column] = ChartValue(value, model_one);
  output[row * kSeries + column] = value;
}

void RunFiles::WriteData(const char* base_name, const double* values, int rows, int cols) {
  if (!WriteDataFile(dir_, base_name, values, rows, cols, DataFileFormat::kSignAligned)) {
    const std::string message = std::string(base_name) + ".txt: cannot create the file";
    // ZZZ and e_CARMA are written again for each accepted order; without this search one file that
    // cannot be created would be reported several times.
    if (std::find(unwritten_.begin(), unwritten_.end(), message) == unwritten_.end()) {
      unwritten_.push_back(message);
    }
  }
}

bool RunFiles::WriteText(const std::string& utf8_name, const std::string& utf8_text) {
  try {
    WriteTextFile(dir_, utf8_name, ToOutputText(utf8_text));
    return true;
  } catch (const RunError& e) {
    // The message becomes the last entry, and RunEstimation depends on that when it takes the back
    // of the list as the reason for ending.
    unwritten_.push_back(e.what());
    return false;
  }
}

// With m = 2 the model has lags of y and u, with m = 3 also lags of e. The recursion object
// carries the fit from one order to the next, so both lambdas work on the state of the order tried
// last.
OrderFit FitOrderRecursive(const LumiskRecords& records, int m, RunTables& tables,
                           RunFiles& files) {
  const int length = static_cast<int>(records.y.size());
  const int rows = length - kFirstRow;
  // The signals are passed by pointer, so the vectors in records must not be resized while the fit
  // runs.
  std::vector<LagSignal> signals = {{records.y.data(), true}, {records.u.data(), false}};
  if (m == 3) signals.push_back({records.e.data(), false});
  OrderRecursion recursion({records.y.begin() + kFirstRow, records.y.end()}, m);

  OrderFit fit;
  fit.block_width = m;
  const auto criterion = [&](int order) {
    const std::vector<double> block = LagBlock(signals, kFirstRow, rows, order);
    if (order == 1) {
      // Order 1 sets the recursion up and each later order builds on the one before, so orders
      // must come in ascending sequence without gaps, as SearchOrder supplies them.
      recursion.Start(block);
    } else {
      recursion.Raise(block);
    }
    // The penalty is m * m per order. With 590 rows, a loss of 59, m = 2 and order 2 this gives
    // 590 * log10(0.1) + 8 = -582.
    fit.aic[order] = rows * std::log10(recursion.loss() / rows) + m * m * order;
    // Counts the order that ends the search as well, so it can be one more than the best order.
    fit.orders_tried = order;
    fit.theta_of_order.push_back(recursion.theta());
    return fit.aic[order];
  };
  const auto accept = [&](int order) {
    // Index 0 holds the criterion of the best order so far; the orders themselves start at index
    // 1.
    fit.aic[0] = fit.aic[order];
    fit.best_order = order;
    // Copied now, because trying the next order moves the recursion on even if that order is then
    // rejected.
    fit.best_theta = recursion.theta();
    fit.singular = recursion.singular();
    // Each accepted order overwrites the file, so after the search it holds the residuals of the
    // best order, which RunEstimation reads back.
    if (m == 2) files.WriteData("e_CARMA", recursion.residual().data(), rows, 1);
    for (int k = kFirstRow; k < length; ++k) {
      // Column 1 for the CAR pass, 2 for CARMA. Predictions count from the first regression row,
      // hence the shifted index.
      tables.Set(k, m - 1, recursion.prediction()[k - kFirstRow]);
    }
    if (m == 3) files.WriteData("ZZZ", tables.output.data(), length, kSeries);
    // Done last, and only for an accepted order that Raise produced; order 1 comes from Start.
    if (order > 1) recursion.ExtendInverse();
  };
  SearchOrder(kMaxOrder, criterion, accept);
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
    // Each lag takes m entries, so with m = 2 the second a is theta[2], but with m = 3 it is
    // theta[3].
    text += StrFormat("a[%d]=%10.6f   ", j, theta[m * (j - 1)]);
    text += StrFormat("b[%d]=%10.6f   ", j, theta[m * (j - 1) + 1]);
    text += m == 3 ? StrFormat("c[%d]=%10.6f\n", j, theta[m * (j - 1) + 2]) : std::string("\n");
  }
  text += "\n\nAIC值：\n";
  // Lists the criterion up to the chosen order; a rejected higher order does not appear.
  for (int j = 1; j <= best; ++j) text += StrFormat("AIC%d=   %10.6f\n", j, fit.aic[j]);
  return text;
}

// Reads the estimates three to a lag, so it fits only a CARMA result; ReportResults calls it for
// no other. The outer loops run over the kinds, which puts all a lines before the b lines and
// those before the c lines.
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
      panes.errors += StrFormat(kError[t], j, std::fabs(estimate - ref[kSeries * (j - 1) + t]));
    }
  }
  return panes;
}

bool ReportResults(RunFiles& files, bool model_one, const OrderFit& fit, PaneTexts* panes) {
  // A results file that cannot be written also leaves the panes unfilled.
  if (!files.WriteText(ResultsFileName(model_one, fit.block_width), ResultsText(fit))) {
    return false;
  }
  if (fit.block_width == 3) *panes = ComposePanes(PlantOf(model_one), fit);
  return true;
}

EstimationResult RunEstimation(const std::filesystem::path& dir, const LumiskFields& fields,
                               MessageSink& sink) {
  (void)EncodingFromEnvironment();  // an unknown setting fails before any output
  const int length = fields.length;
  const int start = fields.start;
  EstimationResult result;
  if (start < 0) {
    sink.Show(StrFormat(kRefusedStart, start));
    return result;
  }
  // Compared in long long, since the difference of two ints may overflow. With Mlen 1023 and N
  // 600, a start of 423 leaves exactly 600 values and passes; 424 leaves 599 and is refused.
  if (static_cast<long long>(fields.mseq_length) - start < length) {
    sink.Show(kLengthCheckMessage);
    return result;
  }
  // Ten samples or fewer leave no regression row, and the subtraction for the residual count below
  // needs a larger length.
  if (length <= kFirstRow) {
    sink.Show(StrFormat(kRefusedLength, length));
    return result;
  }

  // From here on a return means the run ended early; only the end of the function changes this to
  // presented.
  result.outcome = RunOutcome::kEndedEarly;
  const bool model_one = fields.model_one;
  LumiskRecords records;
  records.u.assign(static_cast<std::size_t>(length) + start, 0.0);
  records.e.assign(length, 0.0);
  if (!ReadInto(dir, kMSequenceFileName, records.u.size(), records.u, &result.end_reason) ||
      !ReadInto(dir, kWhiteNoiseFileName, length, records.e, &result.end_reason)) {
    return result;
  }
  // Skip the first p values of the M-sequence.
  for (int i = 0; i < length; ++i) records.u[i] = records.u[start + i];
  // Cut only after the shift, which needs the values beyond N.
  records.u.resize(length);
  records.y = SimulatePlant(PlantOf(model_one), records.u, records.e);

  RunFiles files(dir);
  files.WriteData("u", records.u.data(), length, 1);
  files.WriteData("z", records.y.data(), length, 1);
  files.WriteData("e_CAR", records.e.data(), length, 1);
  RunTables tables(length, model_one);
  for (int k = 0; k < length; ++k) tables.Set(k, 0, records.y[k]);

  result.car = FitOrderRecursive(records, 2, tables, files);
  // The result is ignored on purpose of flow: a CAR file that cannot be written stays listed in
  // files, and the CARMA pass still runs.
  ReportResults(files, model_one, result.car, &result.panes);

  // The noise estimate: the CAR residual of each time k >= 10, the first ten
  // samples of all three signals zero.
  const std::size_t residuals = length - kFirstRow;
  if (!ReadInto(dir, "e_CARMA.txt", residuals, records.e, &result.end_reason)) {
    result.unwritten = files.unwritten();
    return result;
  }
  // Moves the residuals up ten places, from the end downward because source and target overlap.
  // Going upward, e[20] would receive e[10] after that had already been replaced by e[0].
  for (int k = length - 1; k >= kFirstRow; --k) records.e[k] = records.e[k - kFirstRow];
  for (int k = 0; k < kFirstRow; ++k) records.e[k] = records.u[k] = records.y[k] = 0.0;
  files.WriteData("e_CARMA", records.e.data(), length, 1);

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
    // At least one pass is singular here, so a regular CARMA pass means it was CAR.
    const char* passes = !result.carma.singular ? "CAR"
                         : result.car.singular  ? "CAR, CARMA"
                                                : "CARMA";
    result.warning = StrFormat(kSingularWarning, passes, passes);
  }
  return result;
}

}  // namespace sysid::lumisk
