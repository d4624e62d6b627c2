// File: order.h
//
// The order experiment: Korvane's fifth-order plant on seeded noise, its
// order chosen by Korvane's three methods with Korvane's own pieces, at
// several noise variances and record lengths N:
//   aic       the AIC order recursion (RaiseOrders, AicOfOrder, ChooseAicOrder)
//   ftest     the F-test (RaiseOrders through order 10, FStatistic,
//             ChooseFTestOrder)
//   pure_aic  the pure AIC search over every pair (na, nb) in 1 .. 5
//             (FitEveryPair, ChoosePureAicPair)
// The summary is the histogram of the chosen order for each method, N and
// variance; the order of a pair (na, nb) is the larger of the two.

#ifndef SYSID_TOOLS_LAB_ORDER_H_
#define SYSID_TOOLS_LAB_ORDER_H_

#include <array>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <vector>

#include "csv_table.h"
#include "experiment.h"
#include "korvane.h"
#include "parallel_runs.h"

namespace sysid::lab {

inline constexpr int kOrderMethods = 3;
inline constexpr const char* kOrderMethodNames[kOrderMethods] = {"aic", "ftest", "pure_aic"};
inline constexpr int kTrueOrder = 5;

struct OrderSettings {
  int runs = 100;
  std::uint64_t seed = 1;
  std::vector<int> lengths = {200, 600};
  std::vector<double> variances = {0.01, 0.1, 1.0};
};

// The orders a method chose: na = nb for the order recursions.
struct OrderChoice {
  int na;
  int nb;
  int order() const { return na > nb ? na : nb; }
  bool operator==(const OrderChoice&) const = default;
};

// result[r][length][variance][method]: the orders chosen in run r.
using OrderRun = std::vector<std::vector<std::array<OrderChoice, kOrderMethods>>>;
std::vector<OrderRun> RunOrder(const OrderSettings& settings, int threads,
                               Progress* progress = nullptr);

// count[length][variance][method][order]: the runs whose chosen order is
// `order` (0 .. korvane::kMaxOrder, held to that range).
using OrderHistogram = std::array<int, korvane::kMaxOrder + 1>;
using OrderCounts = std::vector<std::vector<std::array<OrderHistogram, kOrderMethods>>>;
OrderCounts CountOrders(const OrderSettings& settings, const std::vector<OrderRun>& runs);

// The table order_summary.csv of `counts`: the runs and share of the runs
// that chose each order 1 .. korvane::kMaxOrder.
CsvTable OrderSummaryTable(const OrderSettings& settings, const OrderCounts& counts);

// The command "sysid-lab order" and the settings its line gives (checked).
Command OrderCommand();
OrderSettings OrderFromLine(const CommandLine& line);
void OrderExperiment(const CommandLine& line, const std::filesystem::path& folder, int threads,
                     std::ostream& out, std::ostream* terminal);

}  // namespace sysid::lab

#endif  // SYSID_TOOLS_LAB_ORDER_H_
