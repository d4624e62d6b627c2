/*
 * Fits ARX and ARMAX models to a streamed record and searches for ARX orders. A pass hands the
 * samples over one by one: ArxRows turns them into regressor rows, NormalEquations sums these up,
 * and SolveNormalEquations solves for the columns asked for, so a batch fit holds sums and not
 * samples. FitModel sends the batch methods to their own functions and the recursive ones to a
 * template compiled for each number of parameters; some methods run the pass again, with fresh
 * histories. SearchOrders makes one pass at the widest order and solves the smaller models from
 * its sums. Data that cannot determine the model ends in a FitRefusal.
 */
#include "fit_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <deque>
#include <utility>

#include "brevane.h"
#include "dumarel.h"
#include "elvaris.h"
#include "garvent.h"
#include "korvane.h"
#include "matrix.h"

namespace sysid::fit {
namespace {

// Marks a value that cannot be had: a variance without degrees of freedom, or the loss of an order
// that was refused.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The start of the recursive estimators, as in the programs: theta = 0, P = p0 I.
constexpr double kStartP = 1e6;
// The order of the long model of one-shot extended least squares, at least.
constexpr int kLongModelOrder = 10;
// Points of a recorded trajectory, about.
constexpr std::int64_t kTrajectoryPoints = 1000;

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", value);
  return text;
}

// The last values of a signal: Ago(1) is the one pushed last, and values
// before time 0 are 0.
class History {
 public:
  // The size is the smallest power of two above `depth`, so that a mask can replace the remainder:
  // depth 5 gives 8 slots. The zero fill is what makes values before time 0 read as 0.
  explicit History(int depth) {
    std::size_t size = 1;
    while (size < static_cast<std::size_t>(depth) + 1) size *= 2;
    values_.assign(size, 0.0);
    mask_ = size - 1;
  }
  void Push(double value) { values_[(count_++) & mask_] = value; }
  // For a lag beyond the values pushed so far the unsigned difference wraps round, and the mask
  // still finds a slot not yet written: with 8 slots, 1 value pushed and lag 3 it is slot 6, which
  // holds 0. The lag must not exceed the depth.
  [[nodiscard]] double Ago(int lag) const { return values_[(count_ - static_cast<std::size_t>(lag)) & mask_]; }

 private:
  std::vector<double> values_;
  std::size_t mask_ = 0;
  std::size_t count_ = 0;
};

// The rows of the ARX part: phi = (-y(t-1) .. -y(t-na), u(t-nk) .. u(t-nk-nb+1)),
// given with y(t) and t for t >= first_row.
class ArxRows {
 public:
  ArxRows(int na, int nb, int nk, int first_row)
      : na_(na), nb_(nb), nk_(nk), first_(first_row), u_(nk + nb), y_(na), phi_(na + nb) {}

  // Takes sample t (counted from 0); true when it makes a row, now in phi().
  bool Take(double u, double y) {
    // The row is built before u and y are pushed, so that Ago(1) is the value at t-1; pushing
    // first would put y(t) into its own regressor. Samples before first_row make no row but still
    // fill the histories.
    const bool row = t_ >= first_;
    if (row) {
      for (int i = 0; i < na_; ++i) phi_[i] = -y_.Ago(1 + i);
      for (int j = 0; j < nb_; ++j) phi_[na_ + j] = u_.Ago(nk_ + j);
    }
    u_.Push(u);
    y_.Push(y);
    ++t_;
    return row;
  }
  [[nodiscard]] const double* phi() const { return phi_.data(); }
  // Take has already moved t_ on, so the sample taken last is one back.
  [[nodiscard]] std::int64_t time() const { return t_ - 1; }

 private:
  int na_, nb_, nk_, first_;
  History u_, y_;
  std::vector<double> phi_;
  std::int64_t t_ = 0;
};

std::vector<int> Range(int from, int count) {
  std::vector<int> columns(count);
  for (int i = 0; i < count; ++i) columns[i] = from + i;
  return columns;
}

// Picks a smaller ARX(na, nb) out of sums built with width_a output lags, where the input lags
// begin at column width_a: na = 1, nb = 2, width_a = 3 gives columns 0, 3, 4.
std::vector<int> ArxColumns(int na, int nb, int width_a) {
  std::vector<int> columns = Range(0, na);
  for (int j = 0; j < nb; ++j) columns.push_back(width_a + j);
  return columns;
}

// Written as a negated comparison so that a condition number that is NaN is refused too.
bool Refused(const LeastSquaresSolution& s) { return s.singular || !(s.condition <= kConditionLimit); }

std::string ConditionText(const LeastSquaresSolution& s) {
  return s.singular ? "singular (the condition number is infinite)"
                    : "ill-conditioned (condition number " + Number(s.condition) + ")";
}

// Why the ARX part of the normal equations cannot be solved, or nothing.
void CheckArxPart(const NormalEquations& equations, const Orders& o) {
  // The sums already taken are solved again for subsets of their columns, which shows which lags
  // are at fault without another pass over the record.
  const std::vector<double> information = equations.Information();
  const auto solve = [&](const std::vector<int>& columns) {
    return SolveNormalEquations(information, equations.projection(), equations.output_energy(), equations.p(),
                                columns);
  };
  const LeastSquaresSolution whole = solve(ArxColumns(o.na, o.nb, o.na));
  if (!Refused(whole)) return;
  // The input's lags alone: an input that does not excite nb lags.
  const LeastSquaresSolution input = solve(Range(o.na, o.nb));
  if (Refused(input)) {
    int excited = 0;
    // Tries the shorter input parts and keeps the largest that can be solved: if 1 and 2 lags pass
    // where 3 do not, the advice is --nb 2. If none passes, no order is suggested.
    for (int k = 1; k < o.nb; ++k) {
      if (!Refused(solve(Range(o.na, k)))) excited = k;
    }
    std::string advice = excited > 0 ? "; try a lower order, --nb " + std::to_string(excited)
                                     : "; it needs an input that varies";
    throw FitRefusal("the input does not excite an " + o.Name() + " model: its " + std::to_string(o.nb) +
                     " lagged input regressors are rank-deficient, " + ConditionText(input) + advice);
  }
  // The input lags are sound by themselves here, so the output lags are to blame. The largest
  // smaller na that can be solved is suggested, but at least 1, even when only na = 0 passes.
  int usable = 0;
  for (int k = 0; k < o.na; ++k) {
    if (!Refused(solve(ArxColumns(k, o.nb, o.na)))) usable = k;
  }
  throw FitRefusal("the least-squares problem of " + o.Name() + " is " + ConditionText(whole) +
                   ": the output's lags are nearly dependent on the others; try a lower order, --na " +
                   std::to_string(std::max(usable, 1)));
}

EstimateUncertainty LeastSquaresCovariance(const LeastSquaresSolution& s, std::int64_t rows, int p) {
  // The noise variance is the loss over rows minus parameters: a loss of 9.96 over 1000 rows with
  // 4 parameters gives 0.01. With no more rows than parameters it is NaN.
  const double dof = static_cast<double>(rows - p);
  return ScaledCovariance(s.inverse, p, dof > 0 ? s.loss / dof : kNaN);
}

// Least squares of the ARX model `o` over its rows.
Estimate BatchFit(const Orders& o, const SamplePass& pass) {
  NormalEquations equations(o.Parameters());
  ArxRows rows(o.na, o.nb, o.nk, o.FirstRow());
  std::vector<double> phi(o.Parameters());
  pass([&](double u, double y) {
    if (!rows.Take(u, y)) return;
    std::copy_n(rows.phi(), o.na + o.nb, phi.begin());
    equations.Add(phi.data(), y);
  });
  // Run before the solution is used: it throws for a singular or ill-conditioned ARX problem, and
  // a singular solution has no theta or inverse to copy.
  CheckArxPart(equations, o);
  const LeastSquaresSolution s = SolveNormalEquations(equations.Information(), equations.projection(),
                                                      equations.output_energy(), o.Parameters(),
                                                      Range(0, o.Parameters()));
  Estimate estimate;
  estimate.theta = s.theta;
  estimate.rows = equations.rows();
  estimate.condition = s.condition;
  estimate.uncertainty = LeastSquaresCovariance(s, equations.rows(), o.Parameters());
  return estimate;
}

// The covariance of an ARMAX estimate as that of the prediction-error
// estimate it stands for: sigma^2 (sum psi psi^T)^-1, where the prediction
// errors eps = (A y - B u) / C of the estimate give sigma^2 and the noise lags
// of the regressor phi, and psi = phi / C is the gradient of the prediction,
// over the rows of `o` (a second pass over the record).
EstimateUncertainty ArmaxCovariance(const Orders& o, const std::vector<double>& theta, const SamplePass& pass) {
  const int p = o.Parameters(), arx_width = o.na + o.nb;
  NormalEquations gradient(p);
  // Rows start at sample 0 here, because errors and gradient are recursions that must run from the
  // start of the record; the sums below still leave out the samples before FirstRow.
  ArxRows rows(o.na, o.nb, o.nk, 0);
  History errors(o.nc);
  std::vector<History> filtered(p, History(o.nc));
  std::vector<double> phi(p), psi(p);
  double energy = 0.0;
  std::int64_t counted = 0;
  const int first = o.FirstRow();
  pass([&](double u, double y) {
    rows.Take(u, y);
    std::copy_n(rows.phi(), arx_width, phi.begin());
    // These are the errors of the finished estimate, computed anew in this pass, and not the
    // residuals met while fitting.
    for (int l = 0; l < o.nc; ++l) phi[arx_width + l] = errors.Ago(1 + l);
    double fitted;
    matmul(phi.data(), theta.data(), 1, p, 1, &fitted);
    const double error = y - fitted;
    errors.Push(error);
    for (int i = 0; i < p; ++i) {
      double value = phi[i];
      // Divides by C recursively: each gradient entry is phi less the c-weighted earlier entries.
      // With c1 = 0.5, phi = 2 and a previous entry of 1 the new one is 1.5.
      for (int l = 0; l < o.nc; ++l) value -= theta[arx_width + l] * filtered[i].Ago(1 + l);
      filtered[i].Push(value);
      psi[i] = value;
    }
    if (rows.time() < first) return;
    // Only the inverse of the summed psi psi^T is used afterwards; y is passed because Add takes
    // one.
    gradient.Add(psi.data(), y);
    energy += error * error;
    ++counted;
  });
  const LeastSquaresSolution s = SolveNormalEquations(gradient.Information(), gradient.projection(),
                                                      gradient.output_energy(), p, Range(0, p));
  // A singular gradient does not refuse the fit: the estimate stands, with its uncertainty marked
  // as singular.
  if (s.singular) {
    EstimateUncertainty none;
    none.singular = true;
    return none;
  }
  const double dof = static_cast<double>(counted - p);
  return ScaledCovariance(s.inverse, p, dof > 0 ? energy / dof : kNaN);
}

// One-shot extended least squares: the long ARX model's residuals stand for
// the noise e in a second least-squares fit with the lags e(t-1) .. e(t-nc).
Estimate OneShotExtendedLs(const Orders& o, const SamplePass& pass) {
  // The long model must be longer than the one asked for by the noise lags: ARMAX(2, 2, 1) uses
  // order 10, ARMAX(9, 9, 3) order 12.
  const int order = std::max(kLongModelOrder, std::max(o.na, o.nb) + o.nc);
  const Orders long_model{order, order, 0, o.nk};
  NormalEquations long_equations(2 * order);
  {
    ArxRows rows(order, order, o.nk, long_model.FirstRow());
    pass([&](double u, double y) {
      if (rows.Take(u, y)) long_equations.Add(rows.phi(), y);
    });
  }
  const LeastSquaresSolution long_fit =
      SolveNormalEquations(long_equations.Information(), long_equations.projection(),
                           long_equations.output_energy(), 2 * order, Range(0, 2 * order));
  if (Refused(long_fit)) {
    throw FitRefusal("the long model " + long_model.Name() + " of one-shot extended least squares is " +
                     ConditionText(long_fit) + ": the input does not excite it; try --method rels");
  }

  const int p = o.Parameters();
  // A row needs nc residuals of the long model behind it. With order 10, nk = 1 and nc = 2 these
  // begin at sample 10, so the first row is sample 12, with the residuals of 11 and 10.
  const int first = std::max(o.FirstRow(), long_model.FirstRow() + o.nc);
  // The ARX part is summed separately over the same rows, so that trouble with the input or output
  // lags is told apart from noise lags that are too many.
  NormalEquations equations(p), arx(o.na + o.nb);
  ArxRows long_rows(order, order, o.nk, long_model.FirstRow());
  ArxRows rows(o.na, o.nb, o.nk, first);
  History noise(o.nc);
  std::vector<double> phi(p);
  pass([&](double u, double y) {
    // Both row builders must take each sample, whether or not it makes a row, or their histories
    // would fall out of step.
    const bool long_row = long_rows.Take(u, y);
    if (rows.Take(u, y)) {
      std::copy_n(rows.phi(), o.na + o.nb, phi.begin());
      for (int l = 0; l < o.nc; ++l) phi[o.na + o.nb + l] = noise.Ago(1 + l);
      equations.Add(phi.data(), y);
      arx.Add(rows.phi(), y);
    }
    // Pushed after the row is built, so that Ago(1) is the residual of t-1. Samples before the
    // long model's first row push 0, which keeps the lags aligned with time.
    double residual = 0.0;
    if (long_row) {
      double fitted;
      matmul(long_rows.phi(), long_fit.theta.data(), 1, 2 * order, 1, &fitted);
      residual = y - fitted;
    }
    noise.Push(residual);
  });
  CheckArxPart(arx, o);
  const LeastSquaresSolution s = SolveNormalEquations(equations.Information(), equations.projection(),
                                                      equations.output_energy(), p, Range(0, p));
  if (Refused(s)) {
    throw FitRefusal("the extended least-squares problem of " + o.Name() + " is " + ConditionText(s) +
                     ": the noise model is too long for the data; try a lower order, --nc " +
                     std::to_string(std::max(1, o.nc - 1)));
  }
  Estimate estimate;
  estimate.theta = s.theta;
  estimate.rows = equations.rows();
  estimate.condition = s.condition;
  // The third pass over the record, after the one for the long model and the one for the extended
  // problem.
  estimate.uncertainty = ArmaxCovariance(o, estimate.theta, pass);
  return estimate;
}

// The recursive estimators, N parameters.
template <int N>
Estimate Recursive(const FitSettings& settings, std::int64_t samples, const SamplePass& pass) {
  // N must equal the parameter count of the orders, which FitModel sees to when it picks the
  // instance; the step functions take it as a template argument and work on arrays of that size.
  const Orders& o = settings.orders;
  const int arx_width = o.na + o.nb;
  std::array<double, N> theta{};
  std::array<double, N * N> p{};
  for (int i = 0; i < N; ++i) p[i * N + i] = kStartP;

  // The recursion does not use these sums; they serve the check and the condition number after the
  // pass.
  NormalEquations arx(arx_width);
  ArxRows rows(o.na, o.nb, o.nk, o.FirstRow());
  History residuals(o.nc), auxiliary(o.na);
  const std::int64_t total_rows = std::max<std::int64_t>(samples - o.FirstRow(), 1);
  // 300000 rows give a stride of 300 and 1000 points. The division rounds down, so there can be
  // more, but fewer than 2000: 1999 rows have stride 1.
  const std::int64_t stride = std::max<std::int64_t>(1, total_rows / kTrajectoryPoints);
  // The noise variance from the residuals after the start-up of the recursion.
  const std::int64_t settled = std::min<std::int64_t>(total_rows / 2, 20 * N);
  // Summed only from row `settled` on, as the early residuals reflect the start theta = 0: with 4
  // parameters that is row 80, or row 50 when there are only 100.
  double residual_energy = 0.0;
  std::int64_t residual_count = 0;

  // The sliding window: its rows, the oldest first.
  const int window = settings.window;
  std::deque<std::array<double, N + 1>> window_rows;
  NormalEquations first_window(N);
  bool window_started = false;

  Estimate estimate;
  std::int64_t row = 0;
  std::array<double, N> phi{};
  pass([&](double u, double y) {
    if (!rows.Take(u, y)) return;
    std::copy_n(rows.phi(), arx_width, phi.begin());
    arx.Add(phi.data(), y);
    switch (settings.method) {
      case Method::kRls:
        dumarel::ForgettingFactorStep<N>(settings.lambda, phi.data(), y, theta.data(), p.data());
        break;
      case Method::kIv: {
        std::array<double, N> z{};
        // The instruments replace the measured output lags with the model's own earlier outputs,
        // which do not carry the noise of y directly; the input lags stay as they are.
        for (int i = 0; i < o.na; ++i) z[i] = -auxiliary.Ago(1 + i);
        for (int j = o.na; j < N; ++j) z[j] = phi[j];
        elvaris::InstrumentalVariableStep<N>(phi.data(), z.data(), y, theta.data(), p.data());
        double x;
        // Computed with the theta just updated, and from z rather than phi, so that the auxiliary
        // output builds on its own past. It is pushed last, to be lag 1 of the next row.
        matmul(z.data(), theta.data(), 1, N, 1, &x);
        auxiliary.Push(x);
        break;
      }
      case Method::kRels:
        // The noise lags are the residuals pushed below for earlier rows, so they have to be
        // filled in before the step.
        for (int l = 0; l < o.nc; ++l) phi[arx_width + l] = residuals.Ago(1 + l);
        garvent::ExtendedLsStep<N>(phi.data(), y, theta.data(), p.data());
        break;
      case Method::kWindow: {
        std::array<double, N + 1> entry;
        std::copy(phi.begin(), phi.end(), entry.begin());
        entry[N] = y;
        window_rows.push_back(entry);
        if (!window_started) {
          first_window.Add(phi.data(), y);
          // Leaves the switch only: until the window is full theta stays 0, and the code below
          // still records the trajectory but counts no residual energy.
          if (first_window.rows() < window) break;
          const LeastSquaresSolution s =
              SolveNormalEquations(first_window.Information(), first_window.projection(),
                                   first_window.output_energy(), N, Range(0, N));
          if (Refused(s)) {
            throw FitRefusal("the first window of " + std::to_string(window) + " rows is " + ConditionText(s) +
                             "; try a longer --window");
          }
          // The batch solution of the first full window gives both theta and P, the inverse of its
          // information matrix, so the updates go on from an exact start and not from kStartP.
          std::copy(s.theta.begin(), s.theta.end(), theta.begin());
          std::copy(s.inverse.begin(), s.inverse.end(), p.begin());
          window_started = true;
          break;
        }
        // Add the newest row, then remove the oldest.
        std::array<double, N> theta_added;
        std::array<double, N * N> p_added;
        // Adding first keeps the information at `window` rows or more throughout. Removing first
        // would leave one fewer for a moment, which can be singular when the window is hardly
        // longer than N.
        brevane::WindowStep<N>(p.data(), theta.data(), phi.data(), y, brevane::kWindowAdd, p_added.data(),
                               theta_added.data());
        const std::array<double, N + 1>& oldest = window_rows.front();
        brevane::WindowStep<N>(p_added.data(), theta_added.data(), oldest.data(), oldest[N],
                               brevane::kWindowRemove, p.data(), theta.data());
        // Only now, since `oldest` refers to this entry. The deque is back at `window` rows: with
        // a window of 50, row 51 has come in and row 1 has gone.
        window_rows.pop_front();
        break;
      }
      // FitModel sends these two methods elsewhere; they are listed so that the switch covers
      // them.
      case Method::kLs:
      case Method::kEls:
        break;
    }
    // The residual is taken with the theta after the step, not before it, and in that form it
    // becomes a noise lag of the next row.
    double fitted;
    matmul(phi.data(), theta.data(), 1, N, 1, &fitted);
    const double residual = y - fitted;
    residuals.Push(residual);
    if (row >= settled && (settings.method != Method::kWindow || window_started)) {
      residual_energy += residual * residual;
      ++residual_count;
    }
    if ((row + 1) % stride == 0) {
      estimate.trajectory_times.push_back(rows.time());
      estimate.trajectory.emplace_back(theta.begin(), theta.end());
    }
    ++row;
  });
  // The recursion yields numbers from its start value even when the data cannot determine the
  // parameters, so this is tested on the summed rows.
  CheckArxPart(arx, o);
  if (settings.method == Method::kWindow && !window_started) {
    throw FitRefusal("the estimation part holds " + std::to_string(row) + " rows, fewer than the --window of " +
                     std::to_string(window));
  }
  estimate.theta.assign(theta.begin(), theta.end());
  estimate.rows = row;
  const LeastSquaresSolution arx_solution = SolveNormalEquations(
      arx.Information(), arx.projection(), arx.output_energy(), arx_width, Range(0, arx_width));
  estimate.condition = arx_solution.condition;
  const double dof = static_cast<double>(residual_count - N);
  // Extended least squares takes a second pass for its covariance; the other methods scale the
  // final P by the residual variance, which is NaN when no more than N residuals were counted.
  estimate.uncertainty =
      settings.method == Method::kRels
          ? ArmaxCovariance(o, estimate.theta, pass)
          : ScaledCovariance(std::vector<double>(p.begin(), p.end()), N, dof > 0 ? residual_energy / dof : kNaN);
  return estimate;
}

using RecursiveFit = Estimate (*)(const FitSettings&, std::int64_t, const SamplePass&);

template <std::size_t... I>
constexpr std::array<RecursiveFit, sizeof...(I)> RecursiveFits(std::index_sequence<I...>) {
  return {&Recursive<static_cast<int>(I) + 1>...};
}

}  // namespace

bool IsArmax(Method method) { return method == Method::kRels || method == Method::kEls; }

std::string MethodTitle(Method method) {
  switch (method) {
    case Method::kLs: return "least squares";
    case Method::kRls: return "recursive least squares with a forgetting factor";
    case Method::kWindow: return "least squares over a sliding window";
    case Method::kIv: return "recursive instrumental variables";
    case Method::kRels: return "recursive extended least squares";
    case Method::kEls: return "one-shot extended least squares";
  }
  return "";
}

// The first sample with all its lags inside the record: for na = 2, nb = 3, nk = 2 the deepest
// input lag is 4, so rows start at t = 4, which reaches back to u(0).
int Orders::FirstRow() const { return std::max({na, nk + nb - 1, nc}); }

std::string Orders::Name() const {
  std::string name = nc > 0 ? "ARMAX(" + std::to_string(na) + ", " + std::to_string(nb) + ", " +
                                  std::to_string(nc)
                            : "ARX(" + std::to_string(na) + ", " + std::to_string(nb);
  // A delay of 1 is the normal case and is left out; otherwise the name reads "ARX(2, 2, nk 3)".
  if (nk != 1) name += ", nk " + std::to_string(nk);
  return name + ")";
}

std::vector<std::string> ParameterNames(const Orders& orders) {
  std::vector<std::string> names;
  for (int i = 1; i <= orders.na; ++i) names.push_back("a" + std::to_string(i));
  for (int i = 1; i <= orders.nb; ++i) names.push_back("b" + std::to_string(i));
  for (int i = 1; i <= orders.nc; ++i) names.push_back("c" + std::to_string(i));
  return names;
}

// Theta holds a, b and c one after another. The delay becomes nk - 1 leading zeros in b: nk = 3
// with b = (1, 0.5) gives (0, 0, 1, 0.5). nk must be at least 1, or the count of zeros would be
// negative.
EquationErrorPlant ModelOf(const Orders& o, const std::vector<double>& theta) {
  EquationErrorPlant model;
  model.a.assign(theta.begin(), theta.begin() + o.na);
  model.b.assign(static_cast<std::size_t>(o.nk - 1), 0.0);
  model.b.insert(model.b.end(), theta.begin() + o.na, theta.begin() + o.na + o.nb);
  model.c.assign(theta.begin() + o.na + o.nb, theta.begin() + o.na + o.nb + o.nc);
  return model;
}

// The matrix is symmetric, so only its upper triangle is kept, row by row: 10 sums instead of 16
// for p = 4.
NormalEquations::NormalEquations(int p)
    : p_(p), upper_(static_cast<std::size_t>(p) * (p + 1) / 2, 0.0), projection_(p, 0.0) {}

void NormalEquations::Add(const double* phi, double y) {
  double* entry = upper_.data();
  for (int i = 0; i < p_; ++i) {
    const double pi = phi[i];
    for (int j = i; j < p_; ++j) *entry++ += pi * phi[j];
    projection_[i] += pi * y;
  }
  yy_ += y * y;
  ++rows_;
}

// Walks the triangle in the order in which Add filled it and writes each entry to both halves; the
// two loops must stay alike.
std::vector<double> NormalEquations::Information() const {
  std::vector<double> a(static_cast<std::size_t>(p_) * p_);
  const double* entry = upper_.data();
  for (int i = 0; i < p_; ++i) {
    for (int j = i; j < p_; ++j) a[i * p_ + j] = a[j * p_ + i] = *entry++;
  }
  return a;
}

LeastSquaresSolution SolveNormalEquations(const std::vector<double>& information,
                                          const std::vector<double>& projection, double output_energy, int p,
                                          const std::vector<int>& columns) {
  // Works on the sums alone, so any subset of the columns can be solved without the data. A
  // singular result returns early with theta, inverse and loss not computed, so callers look at
  // `singular` first.
  LeastSquaresSolution s;
  const int k = static_cast<int>(columns.size());
  std::vector<double> scale(k), scaled(static_cast<std::size_t>(k) * k), b(k);
  for (int i = 0; i < k; ++i) {
    // Dividing by the roots of the diagonal gives the scaled matrix a diagonal of ones, so the
    // condition number does not change with the units of u and y.
    scale[i] = std::sqrt(information[columns[i] * p + columns[i]]);
    b[i] = projection[columns[i]];
    // A column that was 0 throughout has no scale and would divide by zero below; the negated test
    // catches NaN as well.
    if (!(scale[i] > 0.0)) s.singular = true;
  }
  if (s.singular) return s;
  for (int i = 0; i < k; ++i) {
    for (int j = 0; j < k; ++j) scaled[i * k + j] = information[columns[i] * p + columns[j]] / (scale[i] * scale[j]);
  }
  std::vector<double> inverse = scaled;
  if (matinv(inverse.data(), k, SingularityTest::kNegligiblePivot) == 0) {
    s.singular = true;
    return s;
  }
  // The condition number in the 1-norm: the largest column sums of S and S^-1.
  const auto norm = [k](const std::vector<double>& m) {
    double largest = 0.0;
    for (int j = 0; j < k; ++j) {
      double sum = 0.0;
      for (int i = 0; i < k; ++i) sum += std::fabs(m[i * k + j]);
      largest = std::max(largest, sum);
    }
    return largest;
  };
  s.condition = norm(scaled) * norm(inverse);
  s.inverse.resize(static_cast<std::size_t>(k) * k);
  for (int i = 0; i < k; ++i) {
    // Undoes the scaling: with scales 2 and 5 the entry between the two columns is divided by 10.
    for (int j = 0; j < k; ++j) s.inverse[i * k + j] = inverse[i * k + j] / (scale[i] * scale[j]);
  }
  s.theta = MatrixProduct(s.inverse, b, k, k, 1);
  double explained;
  matmul(s.theta.data(), b.data(), 1, k, 1, &explained);
  // The sum of squared residuals is the output's energy less the part explained. For a nearly
  // perfect fit rounding can take the difference below 0, hence the floor.
  s.loss = std::max(0.0, output_energy - explained);
  return s;
}

Estimate FitModel(const FitSettings& settings, std::int64_t samples, const SamplePass& pass) {
  switch (settings.method) {
    case Method::kLs: return BatchFit(settings.orders, pass);
    case Method::kEls: return OneShotExtendedLs(settings.orders, pass);
    default: break;
  }
  static constexpr auto fits = RecursiveFits(std::make_index_sequence<kMaxParameters>());
  // The table starts at one parameter, so the count must lie between 1 and kMaxParameters. Only
  // the recursive fits need the number of samples, to space the trajectory and skip the start-up.
  return fits[settings.orders.Parameters() - 1](settings, samples, pass);
}

OrderSearch SearchOrders(Criterion criterion, int max_order, int nk, const SamplePass& pass) {
  OrderSearch search;
  search.criterion = criterion;
  search.max_order = max_order;
  // All orders are judged on the rows of the widest model, though smaller ones could start
  // earlier; losses over different rows could not be compared.
  const Orders widest{max_order, max_order, 0, nk};
  NormalEquations equations(2 * max_order);
  ArxRows rows(max_order, max_order, nk, widest.FirstRow());
  pass([&](double u, double y) {
    if (rows.Take(u, y)) equations.Add(rows.phi(), y);
  });
  search.rows = equations.rows();
  const std::vector<double> information = equations.Information();
  // The order tests are handed the row count as an int, so it is capped there instead of wrapping.
  const int s = static_cast<int>(std::min<std::int64_t>(equations.rows(), std::numeric_limits<int>::max()));
  const auto loss = [&](int na, int nb) {
    const LeastSquaresSolution fit = SolveNormalEquations(information, equations.projection(),
                                                          equations.output_energy(), 2 * max_order,
                                                          ArxColumns(na, nb, max_order));
    // A refused order does not stop the search but carries NaN as its loss.
    return Refused(fit) ? kNaN : fit.loss;
  };

  if (criterion == Criterion::kPureAic) {
    int best = -1;
    for (int na = 1; na <= max_order; ++na) {
      for (int nb = 1; nb <= max_order; ++nb) {
        const double j = loss(na, nb);
        search.tried.push_back({na, nb, j, korvane::AicOfPair(j, s, na, nb)});
        const double value = search.tried.back().value;
        // NaN is passed over, and the strict comparison keeps the earlier of two equal values,
        // which is the pair with the smaller na, then the smaller nb.
        if (!std::isnan(value) && (best < 0 || value < search.tried[best].value)) best = int(search.tried.size()) - 1;
      }
    }
    if (best < 0) throw FitRefusal("every order of the search is singular: the input does not excite the model");
    search.na = search.tried[best].na;
    search.nb = search.tried[best].nb;
    search.reason = "the least AIC of the " + std::to_string(max_order * max_order) + " pairs tried";
    return search;
  }

  std::vector<double> losses;
  for (int n = 1; n <= max_order; ++n) losses.push_back(loss(n, n));
  // Order 1 is where both remaining criteria start from, so the search cannot go on without it.
  if (std::isnan(losses[0])) throw FitRefusal("ARX(1, 1) is singular: the input does not excite the model");
  if (criterion == Criterion::kAic) {
    std::vector<double> aic;
    for (int n = 1; n <= max_order; ++n) aic.push_back(korvane::AicOfOrder(losses[n - 1], s, n));
    const korvane::AicOrderChoice choice = korvane::ChooseAicOrder(aic);
    // Losses were computed for all orders, but only those up to the last one the choice looked at
    // are listed.
    for (int n = 1; n <= choice.last; ++n) search.tried.push_back({n, n, losses[n - 1], aic[n - 1]});
    search.na = search.nb = choice.selected;
    const std::string n = std::to_string(choice.selected);
    if (choice.last > choice.selected) {
      search.reason = "AIC fell up to order " + n + " and did not fall at order " + std::to_string(choice.last);
    } else {
      search.reason = "AIC fell at every order up to the highest tried, " + n + " (--max-order)";
    }
    return search;
  }
  std::vector<double> t;
  // The F statistic compares an order with the one below it, so order 1 has none.
  search.tried.push_back({1, 1, losses[0], kNaN});
  for (int n = 2; n <= max_order; ++n) {
    t.push_back(korvane::FStatistic(losses[n - 2], losses[n - 1], s, n));
    search.tried.push_back({n, n, losses[n - 1], t.back()});
  }
  search.na = search.nb = korvane::ChooseFTestOrder(t);
  if (search.na > 1) {
    // The statistics begin at order 2, so that of order n is at n - 2: order 3 is t[1].
    search.reason = "order " + std::to_string(search.na) + " is the highest whose F statistic, " +
                    Number(t[search.na - 2]) + ", exceeds " + Number(korvane::kFTestThreshold);
  } else {
    search.reason = "no order above 1 has an F statistic above " + Number(korvane::kFTestThreshold);
  }
  return search;
}

}  // namespace sysid::fit
