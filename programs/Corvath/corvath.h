// File: corvath.h
//
// Corvath: the order of a linear model chosen by F-statistics. Least-squares
// models of orders 1 to 6 are fitted to the same 600 samples of a simulated
// fifth-order plant; each order's parameters, loss and F statistic are printed
// so that the reader can see where the loss stops falling.
//
// Plant  y(k) = 1.185 y(k-1) - 0.814 y(k-2) + 0.518 y(k-3) - 0.349 y(k-4)
//             + 0.117 y(k-5) + 1.08 u(k-1) - 0.745 u(k-2) + 0.475 u(k-3)
//             - 0.253 u(k-4) + 0.123 u(k-5) + v(k),  y(0) = v(0),
//        that is (a1, b1, ..., a5, b5) = (-1.185, 1.08, 0.814, -0.745, -0.518,
//        0.475, 0.349, -0.253, -0.117, 0.123) in the model's sign convention.
// Method order 1 by direct least squares on the targets y(11) .. y(610) with
//        the regressors (-y(t-1), u(t-1)); each order n from the one below by
//        order recursion, appending (-y(t-n), u(t-n)) and correcting the
//        earlier parameters. Loss v_n = e^T e, and from order 2 on the
//        F statistic t_n = (v_{n-1} - v_n) (600 - 2n) / (2 v_n).
//
// Reads  "mxulie1.txt"      input u, a signal file of 620 numbers; one of 255
//                           to 619 numbers is continued with period 255, so
//                           that one period of a register-length-8
//                           M-sequence drives the whole run
//        "baizaosheng1.txt" noise v, a signal file of 620 numbers
// Writes "z.txt"            y(0) .. y(619), "%lf  " each, no line end
//        "shuchu.txt"       the report: per order "g3[0]=-1.185000       ...",
//                           "v3=...", "t3=...", then a closing section with
//                           the ten fifth-order parameters
// Prints per order the parameters one a line, "g2[0]=-1.185000 \n", then
//        "v2=... t2=...\n\n ".

#ifndef SYSID_PROGRAMS_CORVATH_CORVATH_H_
#define SYSID_PROGRAMS_CORVATH_CORVATH_H_

#include <array>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <vector>

#include "matrix.h"

namespace sysid::corvath {

// Samples simulated (and read from each input), regression targets, orders.
inline constexpr int kCorvathSamples = 620;
inline constexpr int kCorvathTargets = 600;
inline constexpr int kCorvathHighestOrder = 6;
// The period with which a short input is continued.
inline constexpr int kCorvathInputPeriod = 255;

// The plant's true (a1, b1, a2, b2, ..., a5, b5) in the model's sign
// convention, in the order of the estimates of shuchu.txt.
inline constexpr std::array<double, 2 * 5> kCorvathTruth = {-1.185, 1.08,   0.814, -0.745, -0.518,
                                                           0.475,  0.349, -0.253, -0.117, 0.123};

// The input of "mxulie1.txt" in `dir`: 620 numbers, or at least one period of
// 255 continued periodically; a RunError names a missing or short file.
[[nodiscard]] std::vector<double> ReadCorvathInput(const std::filesystem::path& dir);

// y(0) .. y(619) of the fifth-order plant driven by u and disturbed by v
// (620 values each).
[[nodiscard]] std::vector<double> SimulateCorvathPlant(const std::vector<double>& u,
                                                       const std::vector<double>& v);

// The least-squares models of increasing order fitted to the targets
// y(11) .. y(610), with the regressors (-y(t-1), u(t-1), ..., -y(t-n), u(t-n)).
// Every inversion uses matinv's exact-zero test; a singular matrix writes the
// message of `report` and the fit goes on with what the matrix holds.
class OrderRecursion {
 public:
  // Fits order 1 directly. y and u hold 620 values each.
  OrderRecursion(std::vector<double> y, std::vector<double> u, SingularReport report);

  // From order n to n + 1 by order recursion (n < 6).
  void RaiseOrder();

  int order() const { return order_; }
  // g_n = (a1, b1, a2, b2, ..., an, bn).
  const std::vector<double>& parameters() const { return g_; }
  // v_n, the residual sum of squares of the current order.
  double loss() const { return loss_; }

 private:
  // Residual e = Y - H g and loss v = e^T e of the current order.
  void UpdateResidual();

  std::vector<double> y_, u_;
  SingularReport report_;
  int order_ = 1;
  std::vector<double> targets_;   // Y, 600 values
  // H_n (600 rows of 12) and H_n^T (12 rows of 600), the first 2n columns
  // (rows) filled, and room for one 12-by-600 factor of the recursion; only
  // what has been written is read.
  std::unique_ptr<double[]> h_, h_t_, wide_;
  std::array<double, 4> p1_{};    // (H_1^T H_1)^-1
  std::vector<double> g_;
  std::vector<double> residual_;  // e_n
  double loss_ = 0.0;
};

// t_n = (v_{n-1} - v_n) (600 - 2n) / (2 v_n).
[[nodiscard]] double FStatistic(double previous_loss, double loss, int order);

// Runs Corvath in `dir` and returns its exit status. Both inputs are read and
// checked before "z.txt" and "shuchu.txt" are created; a missing input, an
// input of fewer than 255 numbers, a noise file of fewer than 620, a token
// that is not a number, or a result file that cannot be created is one line
// on `err` and status 1.
int RunCorvath(const std::filesystem::path& dir, std::ostream& out, std::ostream& err);

inline constexpr const char* kCorvathHelp =
    "corvath: the model order chosen by F-statistics. Least-squares models of\n"
    "orders 1 to 6 are fitted to 600 samples of a fifth-order plant; the fifth\n"
    "order is reached by order recursion from the first.\n"
    "\n"
    "Run it without arguments in a directory that holds\n"
    "  mxulie1.txt        input u, 620 numbers, or 255 to 619 numbers continued\n"
    "                     with period 255 (one period of an M-sequence of\n"
    "                     register length 8)\n"
    "  baizaosheng1.txt   noise v, 620 numbers\n"
    "For every order it prints the parameters g, the loss v and (from order 2)\n"
    "the F statistic t; it writes the simulated output to z.txt and the same\n"
    "report, closed by the fifth-order parameters, to shuchu.txt.\n";

}  // namespace sysid::corvath

#endif  // SYSID_PROGRAMS_CORVATH_CORVATH_H_
