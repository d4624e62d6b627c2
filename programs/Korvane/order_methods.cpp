// The two methods on the order recursion: OrderRecursionAic (stops when AIC
// no longer decreases) and FTestSearch (all ten orders, F statistic > 3).

#include <string>
#include <vector>

#include "korvane.h"
#include "data_file.h"
#include "korvane_internal.h"
#include "order_recursion.h"
#include "text.h"

namespace sysid::korvane {
namespace {

// Rows k = 10 .. N-1 of every regression of the order recursion.
constexpr int kFirstRow = 10;

// The head of "sita_aic.txt" and "sita_f.txt": the selected order and its
// estimates, a and b side by side, and the blank line before the criteria.
std::string SummaryHead(const std::vector<double>& theta) {
  const int order = static_cast<int>(theta.size()) / 2;
  std::string text = "AIC最终辨识结果sita[]为：\n";
  text += StrFormat("\nna=%d\n", order);
  text += StrFormat("nb=%d\n\n", order);
  text += "       a[i]              b[i]\n";
  for (int i = 1; i <= order; ++i) {
    text += StrFormat("a[%d]=%10.6f   ", i, theta[2 * (i - 1)]);
    text += StrFormat("b[%d]=%10.6f\n", i, theta[2 * (i - 1) + 1]);
  }
  text += "\n";
  return text;
}

// The panes of an interleaved theta = (a1, b1, a2, b2, ...).
void ComposeOrderPanes(const std::vector<double>& theta, KorvaneResult* result) {
  std::vector<double> a_hat, b_hat;
  for (std::size_t i = 0; i + 1 < theta.size(); i += 2) {
    a_hat.push_back(theta[i]);
    b_hat.push_back(theta[i + 1]);
  }
  internal::ComposePanes(a_hat, b_hat, result);
}

}  // namespace

OrderFits RaiseOrders(const PlantRecords& records,
                      const std::function<bool(const std::vector<double>&)>& go_on) {
  const int rows = static_cast<int>(records.z.size()) - kFirstRow;
  const std::vector<LagSignal> signals = {{records.z.data(), true}, {records.u.data(), false}};
  OrderRecursion fit(std::vector<double>(records.z.begin() + kFirstRow, records.z.end()), 2);
  OrderFits fits;
  fit.Start(LagBlock(signals, kFirstRow, rows, 1));
  fits.losses.push_back(fit.loss());
  fits.thetas.push_back(fit.theta());
  for (int n = 2; n <= kMaxOrder; ++n) {
    fit.Raise(LagBlock(signals, kFirstRow, rows, n));
    fits.losses.push_back(fit.loss());
    fits.thetas.push_back(fit.theta());
    if (!go_on(fits.losses)) break;
    fit.ExtendInverse();
  }
  fits.singular = fit.singular();
  return fits;
}

KorvaneResult OrderRecursionAic(const std::filesystem::path& dir, int length, int start) {
  KorvaneResult result;
  const std::optional<PlantRecords> records = internal::ReadDataSet(
      dir, length, start, internal::InputStart::kAfterStart, &result.problem);
  if (!records) return result;
  const int rows = length - kFirstRow;
  internal::WriteRecords(dir, *records, rows, "u_aic", "e_aic", "z_aic");

  // Raise the order while the criterion decreases strictly.
  std::vector<double> aic;
  const OrderFits fits = RaiseOrders(*records, [&](const std::vector<double>& losses) {
    while (aic.size() < losses.size()) {
      aic.push_back(AicOfOrder(losses[aic.size()], rows, static_cast<int>(aic.size()) + 1));
    }
    return ChooseAicOrder(aic).selected == static_cast<int>(aic.size());
  });
  const AicOrderChoice choice = ChooseAicOrder(aic);
  const std::vector<double>& theta = fits.thetas[choice.selected - 1];

  std::string summary = SummaryHead(theta);
  for (int n = 1; n <= choice.last; ++n) summary += StrFormat("AIC%d=   %10.6f\n", n, aic[n - 1]);
  if (!internal::WriteSummary(dir, "sita_aic.txt", summary, &result)) return result;

  ComposeOrderPanes(theta, &result);
  for (int n = 1; n <= choice.last; ++n) result.curve.push_back(CurvePoint(aic[n - 1] * 20000));
  if (fits.singular) result.warning = internal::kSingularWarning;
  result.completed = true;
  return result;
}

KorvaneResult FTestSearch(const std::filesystem::path& dir, int length, int start) {
  KorvaneResult result;
  const std::optional<PlantRecords> records = internal::ReadDataSet(
      dir, length, start, internal::InputStart::kFirstValue, &result.problem);
  if (!records) return result;
  const int rows = length - kFirstRow;
  internal::WriteRecords(dir, *records, rows, "u_f", "e_f", "z_f");

  // Every order is raised and its inverse extended.
  const OrderFits fits = RaiseOrders(*records, [](const std::vector<double>&) { return true; });
  std::vector<double> t;  // t(2) .. t(10)
  for (int n = 2; n <= kMaxOrder; ++n) {
    t.push_back(FStatistic(fits.losses[n - 2], fits.losses[n - 1], rows, n));
  }
  const int selected = ChooseFTestOrder(t);
  const std::vector<double>& theta = fits.thetas[selected - 1];

  // The t list: the statistic of the selected order (0 for order 1), then t(2) .. t(10).
  std::vector<double> t_list = {selected > 1 ? t[selected - 2] : 0.0};
  t_list.insert(t_list.end(), t.begin(), t.end());
  WriteDataFile(dir, "t_f", t_list.data(), static_cast<int>(t_list.size()), 1,
                DataFileFormat::kFixedWidth);

  std::string summary = SummaryHead(theta);
  for (int i = 1; i <= kMaxOrder - 1; ++i) summary += StrFormat("t%d=   %10.6f\n", i, t[i - 1]);
  if (!internal::WriteSummary(dir, "sita_f.txt", summary, &result)) return result;

  ComposeOrderPanes(theta, &result);
  for (double loss : fits.losses) result.curve.push_back(CurvePoint(loss * 20000));
  if (fits.singular) result.warning = internal::kSingularWarning;
  result.completed = true;
  return result;
}

}  // namespace sysid::korvane
