// File: lumisk.h
//
// Lumisk: one-shot extended least squares with order recursion and Akaike's
// information criterion, over one of two plants with coloured noise. This is
// the dialog's estimator and its three buttons as plain code that needs no
// window; the dialog and the windowless program `lumisk` both call it.
//
// Plants  y(k) = -a1 y(k-1) - ... - an y(k-n) + b1 u(k-1) + ... + bn u(k-n)
//                + e(k) + c1 e(k-1) + c2 e(k-2), samples before 0 counting 0:
//         model one  n = 2, a = (-1.5, 0.7), b = (1.0, 0.5), c = (-1.0, 0.2)
//         model two  n = 5, a = (-1.185, 0.814, -0.518, 0.349, -0.117),
//                    b = (1.08, -0.745, 0.475, -0.253, 0.123), c = (-1.0, 0.2)
// Method  least squares over the rows k = 10 .. N-1, the order raised from 1
//         one lag at a time by block inversion while AIC = L log10(J/L) + m^2 n
//         keeps falling (order 10 at most): first with lag blocks (-y, u)
//         (the CAR pass), whose residuals estimate the noise, then with
//         (-y, u, e-hat) (the CARMA pass).
//
// Reads   "MSerials.txt"    the input u: N + p numbers, the first p skipped
//         "WhiteNoise2.txt" the noise e: N numbers
// Writes  "u.txt", "z.txt", "e_CAR.txt"  input, output and noise, one a line
//         "e_CARMA.txt"     the CAR residuals, then the noise estimate (N values,
//                           the first ten 0), read back before the CARMA pass
//         "ZZZ.txt"         N lines of (output, CAR fit, CARMA fit)
//         "sita_模型一_CAR.txt", "sita_模型一_CARMA.txt" (模型二 for model two):
//                           the selected orders, estimates and AIC values
// The data files are written with the sign-aligned format " %6.12f  ", the
// results files and Chinese file names in the encoding setting.

#ifndef SYSID_GUI_LUMISK_LUMISK_H_
#define SYSID_GUI_LUMISK_LUMISK_H_

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "signal_fields.h"
#include "signal_generators.h"

namespace sysid::lumisk {

// The dialog's fields, holding its defaults.
struct LumiskFields {
  double mean = 0.0;         // edit 1000, "均值："
  double variance = 0.1;     // edit 1001, "方差："
  int length = 600;          // N, edit 1002, "长度："
  int register_length = 10;  // n, edit 1004, "n值："
  int mseq_length = 1023;    // Mlen = 2^n - 1, read-only edit 1005
  int start = 103;           // p, edit 1006, "位置：": the M-sequence values skipped
  bool model_one = true;     // radio 1015 "模型一"; false for radio 1016 "模型二"
};


inline constexpr int kMaxOrder = 10;
// The regression rows are the times 10 .. N-1: no order reaches before time 0.
inline constexpr int kFirstRow = 10;
// The record length N the estimator takes: one regression row at least, and
// at most the longest M-sequence (register length 13) read from its start.
inline constexpr int kMinLength = kFirstRow + 1;
inline constexpr int kMaxLength = 8191;

// The first field that a button refuses, as it checks them, with its message:
// "生成白噪声" the mean, the variance and N; "生成M序列" n; "算法执行" n, then p
// (not negative, and Mlen - p >= N), then N.
[[nodiscard]] FieldRefusal WhiteNoiseRefusal(const LumiskFields& fields);
[[nodiscard]] FieldRefusal MSequenceRefusal(const LumiskFields& fields);
[[nodiscard]] FieldRefusal RunRefusal(const LumiskFields& fields);

// "生成白噪声": GenerateWhiteNoise(N, mean, variance) writes "WhiteNoise2.txt"
// in `dir`. The mean (-1e6 .. 1e6), the variance (0 .. 1e6) and N (11 ..
// 8191) are checked first, in this order: the first out of its range is
// refused with a message that names it, `*refused` (when given) is set to it
// and the file is not touched. False when a message was shown (a refusal, or
// the file could not be created).
bool PressWhiteNoise(const std::filesystem::path& dir, const LumiskFields& fields,
                     MessageSink& sink, SignalField* refused = nullptr);

// "生成M序列": Mlen becomes 2^n - 1, then GenerateMSequence(n) writes
// "MSerials.txt" in `dir`. False when a message was shown: the file could not
// be created ("cannot open the file :MSerials.txt\n"; Mlen is still set), or
// n lies outside 1 .. 13 (refused, naming the range, `*refused` set; Mlen and
// the file are left as they were).
bool PressMSequence(const std::filesystem::path& dir, LumiskFields& fields, MessageSink& sink,
                    SignalField* refused = nullptr);

inline constexpr int kSeries = 3;  // chart and output table columns

inline constexpr const char* kLengthCheckMessage = "所取M序列长度小于白噪声长度，请重新输入!";

// A plant and its reference parameters, interleaved by lag with stride 3:
// (a1, b1, c1, a2, b2, c2, ...), every entry beyond the plant's order 0.
struct LumiskPlant {
  int order;
  std::array<double, kSeries * kMaxOrder> reference;
};
[[nodiscard]] const LumiskPlant& PlantOf(bool model_one);

// y(0) .. y(N-1) of the plant driven by u and disturbed by e (N = e.size(),
// u holds at least N values).
[[nodiscard]] std::vector<double> SimulatePlant(const LumiskPlant& plant,
                                                const std::vector<double>& u,
                                                const std::vector<double>& e);

// A chart value: (int)(10 value) truncated toward zero, times 4 for model two.
// A value that is not a number gives 0; one beyond the range of int, before
// or after the factor 4, is clamped to that range.
[[nodiscard]] int ChartValue(double value, bool model_one);

// The order search: fits order 1, then each next order while its criterion
// stays below the smallest so far (a criterion that is not smaller, NaN
// included, rejects the order and ends the search), up to `max_order`.
// `criterion(order)` fits that order and returns its AIC; `accept(order)` runs
// for order 1 and for every order accepted after it. Returns the order last
// accepted.
int SearchOrder(int max_order, const std::function<double(int order)>& criterion,
                const std::function<void(int order)>& accept);

// The signals of one pass, N values each.
struct LumiskRecords {
  std::vector<double> y, u, e;
};

// The run's two tables, N rows of (actual output, CAR fit, CARMA fit): the
// chart table in chart units and the output table ("ZZZ.txt") as doubles.
struct RunTables {
  RunTables(int length, bool model_one);
  void Set(int row, int column, double value);

  int length;
  bool model_one;
  std::vector<int> chart;
  std::vector<double> output;
};

// "<base name>.txt: cannot create the file".
[[nodiscard]] std::string UnwrittenMessage(const char* base_name);

// The run's output files in `dir`. One that cannot be created is skipped, as
// in the dialog, and noted for a caller that reports it.
class RunFiles {
 public:
  explicit RunFiles(std::filesystem::path dir) : dir_(std::move(dir)) {}
  // The data file "<base name>.txt" in the sign-aligned format.
  void WriteData(const char* base_name, const double* values, int rows, int cols);
  // The text file `utf8_name` with `utf8_text`, both in the encoding setting.
  bool WriteText(const std::string& utf8_name, const std::string& utf8_text);
  const std::filesystem::path& dir() const { return dir_; }
  // "<name>: cannot create the file", once per file.
  const std::vector<std::string>& unwritten() const { return unwritten_; }
  // Whether the data file "<base name>.txt" could not be created.
  [[nodiscard]] bool Unwritten(const char* base_name) const;

 private:
  std::filesystem::path dir_;
  std::vector<std::string> unwritten_;
};

// What one pass selected.
struct OrderFit {
  int block_width = 0;                 // m: 2 for the CAR pass, 3 for the CARMA pass
  int best_order = 0;                  // B
  std::vector<double> best_theta;      // m B values, interleaved by lag
  std::array<double, kMaxOrder + 1> aic{};  // [0] the smallest, [k] that of order k
  int orders_tried = 0;                // B, or B + 1 when that order was rejected
  std::vector<std::vector<double>> theta_of_order;  // [k - 1]: theta of order k
  bool singular = false;               // an inversion up to order B found its matrix singular
};

// One pass over the rows k = 10 .. N-1 with lag blocks (-y, u) for m = 2 and
// (-y, u, e) for m = 3. Every accepted order fills column m - 1 of both tables
// from row 10 on; after the search the pass writes its data file once, as the
// last accepted order left it: the residuals "e_CARMA" (m = 2) or the output
// table "ZZZ" (m = 3).
OrderFit FitOrderRecursive(const LumiskRecords& records, int m, RunTables& tables,
                           RunFiles& files);

// The dialog's three panes: controls 1009 "模型参数：", 1011 "辨识参数：" and
// 1012 "辨识误差：".
struct PaneTexts {
  std::string parameters;  // 1009: the reference parameters of the plant
  std::string estimates;   // 1011: the CARMA estimates of the selected order
  std::string errors;      // 1012: |estimate - reference| of each coefficient
};

// "sita_模型一_CAR.txt" and its kin (UTF-8).
[[nodiscard]] std::string ResultsFileName(bool model_one, int m);
// The text of a pass's results file (UTF-8).
[[nodiscard]] std::string ResultsText(const OrderFit& fit);
// The panes of the CARMA pass `fit`.
[[nodiscard]] PaneTexts ComposePanes(const LumiskPlant& plant, const OrderFit& fit);

// Writes the pass's results file; for the CARMA pass (m = 3) also composes the
// panes into `panes`. False when the results file cannot be created: nothing
// is written and the panes are left as they were.
bool ReportResults(RunFiles& files, bool model_one, const OrderFit& fit, PaneTexts* panes);

enum class RunOutcome {
  kRefused,     // a message was shown; nothing was written
  kEndedEarly,  // a file could not be read or the CARMA results file not be
                // created: no results, panes and chart keep what they showed
  kPresented,   // the CARMA report filled the panes and the chart table
};

// What "算法执行" leaves for the dialog.
struct EstimationResult {
  RunOutcome outcome = RunOutcome::kRefused;
  // kRefused: the field refused, for the dialog to put the cursor in; kNone
  // when the run was refused for a signal file that does not hold its values.
  SignalField refused_field = SignalField::kNone;
  std::string end_reason;  // kEndedEarly: the file and what was wrong (UTF-8)
  PaneTexts panes;
  int length = 0;              // N: the chart's sample count
  std::vector<int> chart;      // N rows x 3, row-major, chart units (control 1010)
  std::vector<double> output;  // the same as doubles
  OrderFit car, carma;
  // Set when a singular normal matrix or Schur complement makes the estimates
  // without meaning; the run still completes.
  std::string warning;
  // The output files that could not be created (the dialog skips them).
  std::vector<std::string> unwritten;
};

// "算法执行" in `dir` with the dialog's fields: the checks, both signal files
// read back, the plant of the model flag simulated, the CAR pass, the noise
// estimate through "e_CARMA.txt", the CARMA pass and its report. Refused,
// with a message to `sink`, in this order: a register length n outside 1 ..
// 13 (the sequence of the file would not be the one typed); a negative start
// position p; Mlen - p < N, with the dialog's own message; N outside 11 ..
// 8191; and a signal file that holds fewer numbers than the run reads from it
// (N + p, N), which was written for other fields: the run does not go on
// with zeros in their place. A signal file that cannot be opened ends the run
// early, silently.
// Throws EncodingError for an unknown encoding setting.
[[nodiscard]] EstimationResult RunEstimation(const std::filesystem::path& dir,
                                             const LumiskFields& fields, MessageSink& sink);

}  // namespace sysid::lumisk

#endif  // SYSID_GUI_LUMISK_LUMISK_H_
