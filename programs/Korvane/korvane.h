// File: korvane.h
//
// Korvane: the order and the parameters of a fifth-order plant, identified by
// one of three methods, as plain code that needs no window. The dialog and
// `korvane --run` call the same functions.
//
// Plant  z(k) = 1.185 z(k-1) - 0.814 z(k-2) + 0.518 z(k-3) - 0.349 z(k-4)
//             + 0.117 z(k-5) + 1.08 u(k-1) - 0.745 u(k-2) + 0.475 u(k-3)
//             - 0.253 u(k-4) + 0.123 u(k-5) + e(k),  values before 0 count as 0,
//        driven by the M-sequence of "MSerials.txt" and disturbed by the noise
//        of "WhiteNoise2.txt", both written by the run button just before.
//
// Methods, each on a record of N samples (s = N - 10 regression rows):
//   OrderRecursionAic  least squares of order 1, raised one lag pair at a time
//                      by block inversion while AIC decreases strictly;
//                      writes u_aic, e_aic, z_aic (s lines) and sita_aic.txt.
//   FTestSearch        the same recursion through all orders 1 .. 10; the
//                      highest order whose F statistic exceeds 3 is selected;
//                      writes u_f, e_f, z_f (s lines), t_f and sita_f.txt.
//   PureAicSearch      recursive least squares for every pair (na, nb) in
//                      1 .. 5; the pair of least AIC is selected; writes aic,
//                      u, e, z (N lines), aic1.txt and sita.txt.
// OrderRecursionAic and PureAicSearch skip the first p M-sequence values;
// FTestSearch takes the first N.
//
// Every method returns what the dialog shows: the reference, estimate and
// error panes and the curve of the chart.

#ifndef SYSID_GUI_KORVANE_KORVANE_H_
#define SYSID_GUI_KORVANE_KORVANE_H_

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "signal_fields.h"
#include "signal_generators.h"

namespace sysid::korvane {

// What a method gives the dialog.
struct KorvaneResult {
  // False when the run ended early (a signal file cannot be read, a summary
  // file cannot be written): the panes and the chart keep their content.
  bool completed = false;
  // Why it ended early, naming the file (UTF-8). The dialog shows nothing.
  std::string problem;
  // The pane texts (UTF-8): reference parameters, estimates, absolute errors.
  std::string reference_pane;
  std::string estimate_pane;
  std::string error_pane;
  // The curve of the chart: count = curve.size(), one series, mode 1.
  std::vector<int> curve;
  // Not empty when a matrix inversion of the run found its matrix singular:
  // the run completed, but its estimates are meaningless (UTF-8).
  std::string warning;
};

// The longest record a method takes: one sample less than the longest
// M-sequence (register length 13, 8191 values), as the run button requires.
inline constexpr int kMaxDataLength = 8190;
// The shortest: 11 samples give one regression row.
inline constexpr int kMinDataLength = 11;

// The three methods, in the working directory `dir`, with the data length N
// and the M-sequence start position p (not used by FTestSearch). N outside
// 11 .. 8190 or a negative p ends the run early with a message. Input values
// beyond the end of "MSerials.txt" read as 0.
KorvaneResult OrderRecursionAic(const std::filesystem::path& dir, int length, int start);
KorvaneResult FTestSearch(const std::filesystem::path& dir, int length, int start);
KorvaneResult PureAicSearch(const std::filesystem::path& dir, int length, int start);

// The dialog's fields that the run button uses, with their defaults.
struct KorvaneFields {
  int length = 600;            // N, the white-noise length = data length
  int sequence_length = 1023;  // Mlen = 2^n - 1, shown read-only
  int start = 63;              // p, the M-sequence start position
  int register_length = 10;    // n, the M-sequence register length
  double mean = 0.0;           // white-noise mean
  double variance = 0.1;       // white-noise variance
  int method = 0;              // index in the method list
};

// The method list as the sorted drop-down shows it: index 0, 1, 2.
inline constexpr int kOrderRecursionAicIndex = 0;
inline constexpr int kFTestIndex = 1;
inline constexpr int kPureAicIndex = 2;
inline constexpr const char* kMethodEntries[] = {"AIC阶次递推", "F检验", "纯AIC法递推"};


// The register length below which no M-sequence is longer than the
// shortest record: 2^4 - 1 = 15 > 11.
inline constexpr int kMinUsableRegisterLength = 4;

struct KorvaneRunOutcome {
  // The field whose value the run refused (its message was shown and nothing
  // was generated), for the dialog to put the cursor in; kNone when none was.
  SignalField refused_field = SignalField::kNone;
  // The method's result; empty when the run was refused, a signal file could
  // not be written or the index names no method.
  std::optional<KorvaneResult> result;
};

// The first field the run button cannot use, with its message, checked in
// this order: the register length n (1 .. 13); N >= Mlen, with the dialog's
// own message "数据长度的值必须小于M序列长度，请输入一个小于%d的数值!"; n
// below 4, whose sequence is shorter than any usable record; N (11 ..
// Mlen - 1); the start position p (0 .. Mlen - N, so that the input record
// lies inside the sequence); the mean (-1e6 .. 1e6) and the variance (0 ..
// 1e6).
[[nodiscard]] FieldRefusal KorvaneRunRefusal(const KorvaneFields& fields);

// What the run button does once the fields are transferred: refuses what
// KorvaneRunRefusal finds; writes "MSerials.txt" (GenerateMSequence, "ERROR"
// when it cannot be created) and "WhiteNoise2.txt" (GenerateWhiteNoise), and
// when either cannot be written ends after its message, so that no method
// reads a file left from an earlier run; runs the method of the index; and
// shows the result's warning, if any. Messages go to `sink`.
KorvaneRunOutcome KorvaneRun(const std::filesystem::path& dir, const KorvaneFields& fields,
                             MessageSink& sink);

// ---------------------------------------------------------------------------
// The pieces of the methods, for their tests.

// The plant's coefficients, A(q^-1) = 1 + a1 q^-1 + ... and B(q^-1) = b1 q^-1
// + ...; orders above five have the coefficient 0. i counts from 1.
[[nodiscard]] double PlantA(int i);
[[nodiscard]] double PlantB(int i);

// z(0) .. z(N-1) of the plant for the input u and the noise e (N values each).
[[nodiscard]] std::vector<double> SimulatePlant(const std::vector<double>& u,
                                                const std::vector<double>& e);

struct PlantRecords {
  std::vector<double> u, e, z;
};

// The highest order of the order recursion.
inline constexpr int kMaxOrder = 10;

// What the order recursion evaluated, order 1 to the last one raised.
struct OrderFits {
  std::vector<double> losses;               // J(1) .. J(n_last)
  std::vector<std::vector<double>> thetas;  // theta_n = (a1, b1, a2, b2, ..., an, bn)
  bool singular = false;
};

// The order recursion shared by OrderRecursionAic and FTestSearch, on the rows
// k = 10 .. N-1: order 1 by a 2 x 2 inversion, then for n = 2 .. 10 the lag
// pair (-z(k-n), u(k-n)) is appended; after each raise `go_on(losses)`
// decides whether the inverse is extended to order n and the recursion goes
// on, or it stops there.
[[nodiscard]] OrderFits RaiseOrders(const PlantRecords& records,
                                    const std::function<bool(const std::vector<double>&)>& go_on);

// AIC(n) = s log10(J/s) + 2 (na + nb) + s with na = nb = n (order recursion).
[[nodiscard]] double AicOfOrder(double loss, int rows, int order);
// AIC(na, nb) = s log10(J/s) + s + 2 (na + nb) (pure AIC search).
[[nodiscard]] double AicOfPair(double loss, int rows, int na, int nb);
// t(n) = (s - 2n + 2) (J(n-1) - J(n)) / (2 J(n)).
[[nodiscard]] double FStatistic(double loss_below, double loss, int rows, int order);

struct AicOrderChoice {
  int selected;  // n*
  int last;      // n_last, the order that stopped the recursion
};
// The AIC recursion's decision on the criteria AIC(1), AIC(2), ... (aic[0] is
// AIC(1)): it goes on while each is strictly below the best so far, and stops
// at the first that is not, a tie or a value that is not a number included.
[[nodiscard]] AicOrderChoice ChooseAicOrder(const std::vector<double>& aic);
// The F statistic above which the F-test accepts an order.
inline constexpr double kFTestThreshold = 3.0;
// The F-test's order: the highest n whose t(n) > kFTestThreshold (t[0] is
// t(2)), else 1.
[[nodiscard]] int ChooseFTestOrder(const std::vector<double>& t);
// The highest na and nb of the pure AIC search.
inline constexpr int kPureAicHighestOrder = 5;
// The pure AIC search's fits: for every pair (na, nb) in 1 .. 5, row na and
// column nb in scan order, recursive least squares over the rows k = 6 ..
// N-5 (s = N - 10 of them) and its criterion AicOfPair.
struct PairTable {
  std::vector<double> aic;                  // the criterion table
  std::vector<std::vector<double>> thetas;  // (a1 .. a_na, b1 .. b_nb) of each pair
};
[[nodiscard]] PairTable FitEveryPair(const PlantRecords& records);
// The starting value of the pure AIC search's AICmin: a criterion must fall
// below it to select its pair, and AICmin keeps it when none does.
inline constexpr double kPureAicStart = 99999.0;
// The pure AIC search's pair, as an index (na - 1) * 5 + (nb - 1) into the
// criterion table: the first entry strictly below every earlier one and below
// kPureAicStart; pair (1, 1) when none is.
[[nodiscard]] int ChoosePureAicPair(const std::vector<double>& table);

// A curve value already multiplied by its scale, truncated toward zero; not a
// number gives 0 and a value beyond the range of int the nearest end of it.
[[nodiscard]] int CurvePoint(double scaled);
// The square root drawn for a pure AIC criterion: -sqrt(-v) when v < 0.
[[nodiscard]] double SignedRoot(double value);

}  // namespace sysid::korvane

#endif  // SYSID_GUI_KORVANE_KORVANE_H_
