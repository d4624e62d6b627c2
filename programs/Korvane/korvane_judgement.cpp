/*
 * Rebuilds a run's input, noise and output records from the dialog fields, lets the chosen method
 * pick its orders, and hands the fit to JudgeModel. Select returns theta in the method's own
 * layout together with a flag for that layout. Judge then brings the estimates, their names, the
 * true values and the columns of phi into one shared order, a before b. That order must stay the
 * same in all four, since they are matched by position alone.
 */
#include "korvane_judgement.h"

#include <string>
#include <vector>

#include "text.h"

namespace sysid::korvane {
namespace {

constexpr int kPlantOrder = 5;
// The longest lag, 10, then reaches back to index 0 and no further.
constexpr int kFirstRow = 10;     // rows of the order recursion: k = 10 .. N-1
constexpr int kFirstPairRow = 6;  // rows of the pure AIC search: k = 6 .. N-5

struct Selection {
  int na = 0, nb = 0;
  std::vector<double> theta;  // the method's own layout
  bool interleaved = true;    // (a1, b1, a2, b2, ...) or (a1 .. a_na, b1 .. b_nb)
};

// Needs more than 10 samples, since both searches fit N - 10 rows.
Selection Select(const PlantRecords& records, int method) {
  const int rows = static_cast<int>(records.z.size()) - kFirstRow;
  Selection selection;
  if (method == kPureAicIndex) {
    const PairTable table = FitEveryPair(records);
    const int index = ChoosePureAicPair(table.aic);
    // The table runs row by row over na, with nb changing fastest: with five orders each way,
    // index 8 gives na = 8 / 5 + 1 = 2 and nb = 8 % 5 + 1 = 4.
    selection.na = index / kPureAicHighestOrder + 1;
    selection.nb = index % kPureAicHighestOrder + 1;
    selection.theta = table.thetas[index];
    selection.interleaved = false;
    return selection;
  }
  int order = 1;
  OrderFits fits;
  if (method == kFTestIndex) {
    // Never stops early, because the F-test may select a high order after lower ones have failed.
    fits = RaiseOrders(records, [](const std::vector<double>&) { return true; });
    std::vector<double> t;
    for (int n = 2; n <= kMaxOrder; ++n) {
      // losses[n - 1] belongs to order n, so t starts with the statistic of order 2 against order
      // 1.
      t.push_back(FStatistic(fits.losses[n - 2], fits.losses[n - 1], rows, n));
    }
    order = ChooseFTestOrder(t);
  } else {
    std::vector<double> aic;
    fits = RaiseOrders(records, [&](const std::vector<double>& losses) {
      while (aic.size() < losses.size()) {
        aic.push_back(AicOfOrder(losses[aic.size()], rows, static_cast<int>(aic.size()) + 1));
      }
      // Goes on only while the newest order is the best so far. If the criterion first rises at
      // order 6, the choice is 5 and the recursion ends with six fits, of which thetas[4] is used.
      return ChooseAicOrder(aic).selected == static_cast<int>(aic.size());
    });
    order = ChooseAicOrder(aic).selected;
  }
  selection.na = selection.nb = order;
  selection.theta = fits.thetas[order - 1];
  return selection;
}

}  // namespace

ModelJudgement Judge(const KorvaneFields& fields, int method, std::uint64_t seed) {
  const int n = fields.length;
  // The F-test reads its input from the first value whatever p is.
  const int start = method == kFTestIndex ? 0 : fields.start;
  PlantRecords records;
  records.u = MSequenceInput(fields.register_length, n, start);
  records.e = WhiteNoiseAsWritten(n, fields.mean, fields.variance);
  records.z = SimulatePlant(records.u, records.e);
  const Selection s = Select(records, method);

  ModelToJudge model;
  const char* names[] = {"AIC order recursion", "F-test", "pure AIC"};
  model.model = std::string("Korvane (") + names[method] + ")";
  for (int i = 1; i <= kPlantOrder; ++i) {
    model.truth.a.push_back(PlantA(i));
    model.truth.b.push_back(PlantB(i));
  }
  // The estimates in the order a1 .. a_na, b1 .. b_nb, and the regressors to match.
  std::vector<double> a_hat, b_hat;
  // With na = nb = 2, b2 is theta[3] in both layouts, but a2 is theta[2] when interleaved and
  // theta[1] otherwise.
  for (int i = 0; i < s.na; ++i) a_hat.push_back(s.interleaved ? s.theta[2 * i] : s.theta[i]);
  for (int i = 0; i < s.nb; ++i) b_hat.push_back(s.interleaved ? s.theta[2 * i + 1] : s.theta[s.na + i]);
  model.estimate = {a_hat, b_hat, {}};
  model.estimates = a_hat;
  model.estimates.insert(model.estimates.end(), b_hat.begin(), b_hat.end());
  for (int i = 1; i <= s.na; ++i) {
    model.parameter_names.push_back(StrFormat("a%d", i));
    model.true_values.push_back(PlantA(i));
  }
  for (int i = 1; i <= s.nb; ++i) {
    model.parameter_names.push_back(StrFormat("b%d", i));
    model.true_values.push_back(PlantB(i));
  }

  const int first = s.interleaved ? kFirstRow : kFirstPairRow;
  // Holds for both row ranges: N = 600 gives 590 rows, k = 10 .. 599 or k = 6 .. 595.
  const int rows = n - kFirstRow;
  const int p = s.na + s.nb;
  std::vector<double> phi, targets;
  for (int r = 0; r < rows; ++r) {
    const int k = first + r;
    // The outputs enter negated because the a coefficients stand on the output's side of the plant
    // equation.
    for (int i = 1; i <= s.na; ++i) phi.push_back(-records.z[k - i]);
    for (int i = 1; i <= s.nb; ++i) phi.push_back(records.u[k - i]);
    targets.push_back(records.z[k]);
  }
  model.uncertainty = LeastSquaresUncertaintyOf(phi, rows, p, targets, model.estimates);
  model.validation_input = records.u;
  model.noise_variance = fields.variance;
  model.seed = seed;
  if (s.na != kPlantOrder || s.nb != kPlantOrder) {
    model.lesson = StrFormat(
        "The method selects the orders (na, nb) = (%d, %d) where the plant has (5, 5): ", s.na,
        s.nb);
    model.lesson += method == kOrderRecursionAicIndex
                        ? "the AIC recursion stops at the first order whose criterion does not "
                          "fall, before it reaches the plant's order."
                        : method == kFTestIndex
                              ? "the F-test takes the highest order whose statistic exceeds 3, "
                                "and a higher order passes by chance now and then."
                              : "the pure AIC search picks the pair of least criterion, which "
                                "the noise can move away from the plant's.";
    model.lesson +=
        " The fits and parameter errors then measure the order chosen, not the estimator.";
  }
  return JudgeModel(model);
}

}  // namespace sysid::korvane
