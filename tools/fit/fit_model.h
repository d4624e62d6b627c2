// File: fit_model.h
//
// The models sysid-fit identifies and the suite's estimators it fits them
// with, on a record streamed sample by sample (fit_data.h):
//
//   A(q) y(t) = B(q) u(t) + C(q) e(t),
//   A = 1 + a1 q^-1 + ... + a_na q^-na,
//   B = q^-(nk-1) (b1 q^-1 + ... + b_nb q^-nb),   (so b1 weighs u(t - nk))
//   C = 1 + c1 q^-1 + ... + c_nc q^-nc            (ARMAX; C = 1 for ARX)
//
// with theta = (a1 .. a_na, b1 .. b_nb, c1 .. c_nc) and the regressor
// phi(t) = (-y(t-1) .. -y(t-na), u(t-nk) .. u(t-nk-nb+1), e(t-1) .. e(t-nc)),
// over the rows t = FirstRow() .. N - 1, so that no lag reaches before time 0.
//
//   ls      least squares: the normal equations accumulated in one pass
//   rls     recursive least squares with a forgetting factor (Dumarel's step)
//   window  least squares over a sliding window (Brevane's step)
//   iv      recursive instrumental variables, the instruments from the
//           auxiliary model (Elvaris's step)
//   rels    recursive extended least squares, the noise lags the
//           estimator's residuals (Garvent's step)
//   els     one-shot extended least squares: a long ARX model by least
//           squares, whose residuals stand for e, then least squares with
//           their lags in the regressor
//
// The order search fits ARX(n, n) (F-test, AIC order recursion) or every
// ARX(na, nb) (pure AIC) by least squares on common rows, with Korvane's
// criteria.

#ifndef SYSID_TOOLS_FIT_FIT_MODEL_H_
#define SYSID_TOOLS_FIT_FIT_MODEL_H_

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "equation_error.h"
#include "uncertainty.h"

namespace sysid::fit {

enum class Method { kLs, kRls, kWindow, kIv, kRels, kEls };
inline constexpr const char* kMethodNames[] = {"ls", "rls", "window", "iv", "rels", "els"};
[[nodiscard]] bool IsArmax(Method method);
// "least squares", ...
[[nodiscard]] std::string MethodTitle(Method method);

// The highest order of each polynomial, and of the delay.
inline constexpr int kMaxPolynomialOrder = 10;
inline constexpr int kMaxDelay = 50;
// The most parameters a recursive estimator takes.
inline constexpr int kMaxParameters = 3 * kMaxPolynomialOrder;

struct Orders {
  int na = 2, nb = 2, nc = 0, nk = 1;
  [[nodiscard]] int Parameters() const { return na + nb + nc; }
  [[nodiscard]] int FirstRow() const;
  // "ARX(2, 2)", "ARMAX(2, 2, 1)", with ", nk 3" when the delay is not 1.
  [[nodiscard]] std::string Name() const;
};
[[nodiscard]] std::vector<std::string> ParameterNames(const Orders& orders);
// The model as the kit's equation-error plant (B with its nk - 1 leading zeros).
[[nodiscard]] EquationErrorPlant ModelOf(const Orders& orders, const std::vector<double>& theta);

struct FitSettings {
  Method method = Method::kLs;
  Orders orders;
  double lambda = 0.99;  // rls
  int window = 200;      // window
};

// Calls `sample(u, y)` for every sample of the estimation part, in order;
// may be called again for another pass.
using SamplePass = std::function<void(const std::function<void(double u, double y)>& sample)>;

// An estimate and how much to trust it.
struct Estimate {
  std::vector<double> theta;
  EstimateUncertainty uncertainty;
  std::int64_t rows = 0;
  // The condition number of the scaled normal matrix of the ARX part.
  double condition = 0.0;
  // The recursive estimators' theta after the rows recorded (at most about
  // a thousand, evenly spaced), and those rows' times t.
  std::vector<std::int64_t> trajectory_times;
  std::vector<std::vector<double>> trajectory;
};

// The fault of a problem the data cannot settle: the sentence after "FILE: ".
class FitRefusal : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The condition number above which the normal equations are refused.
inline constexpr double kConditionLimit = 1e10;

// Fits the model over `samples` samples streamed by `pass`; a FitRefusal
// when the regressors are rank-deficient or the problem ill-conditioned.
[[nodiscard]] Estimate FitModel(const FitSettings& settings, std::int64_t samples, const SamplePass& pass);

// The least-squares normal equations of rows streamed one at a time.
class NormalEquations {
 public:
  explicit NormalEquations(int p);
  void Add(const double* phi, double y);
  int p() const { return p_; }
  std::int64_t rows() const { return rows_; }
  // The p-by-p matrix sum phi phi^T (both halves), sum phi y, sum y^2.
  [[nodiscard]] std::vector<double> Information() const;
  const std::vector<double>& projection() const { return projection_; }
  double output_energy() const { return yy_; }

 private:
  int p_;
  std::int64_t rows_ = 0;
  std::vector<double> upper_;  // the upper triangle, row by row
  std::vector<double> projection_;
  double yy_ = 0.0;
};

// The solution of normal equations over a subset of their columns.
struct LeastSquaresSolution {
  bool singular = false;
  double condition = 0.0;        // of the scaled matrix D^-1 A D^-1, D = sqrt(diag A)
  std::vector<double> theta;
  std::vector<double> inverse;   // A^-1
  double loss = 0.0;             // sum of squared residuals, y'y - theta' Phi'y
};
[[nodiscard]] LeastSquaresSolution SolveNormalEquations(const std::vector<double>& information,
                                                        const std::vector<double>& projection,
                                                        double output_energy, int p,
                                                        const std::vector<int>& columns);

// ---------------------------------------------------------------------------
// The order search.

enum class Criterion { kAic, kFTest, kPureAic };
inline constexpr const char* kCriterionNames[] = {"aic", "ftest", "pureaic"};

struct OrderTried {
  int na = 0, nb = 0;
  double loss = 0.0;
  double value = 0.0;  // AIC, or the F statistic (NaN at order 1)
};

struct OrderSearch {
  Criterion criterion = Criterion::kAic;
  int max_order = 0;
  std::int64_t rows = 0;
  std::vector<OrderTried> tried;
  int na = 1, nb = 1;
  std::string reason;  // why this order: a sentence
};

// Searches na (and nb) from 1 to max_order with the delay nk.
[[nodiscard]] OrderSearch SearchOrders(Criterion criterion, int max_order, int nk, const SamplePass& pass);

}  // namespace sysid::fit

#endif  // SYSID_TOOLS_FIT_FIT_MODEL_H_
