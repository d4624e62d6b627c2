// File: order.h
//
// The order experiment: Korvane's fifth-order plant on seeded noise, its
// order chosen by the AIC order recursion and by the F-test (Korvane's own
// pieces: RaiseOrders, AicOfOrder, ChooseAicOrder, FStatistic,
// ChooseFTestOrder), at several noise variances and record lengths N; the
// summary is the histogram of the chosen order for each method, N and
// variance. Built only with the dialog programs (SYSID_GUI), whose Korvane
// code holds the methods.

#ifndef SYSID_TOOLS_LAB_ORDER_H_
#define SYSID_TOOLS_LAB_ORDER_H_

#include <array>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <vector>

#include "lab_common.h"

namespace sysid::lab {

inline constexpr int kOrderMethods = 2;
inline constexpr const char* kOrderMethodNames[kOrderMethods] = {"aic", "ftest"};
inline constexpr int kTrueOrder = 5;

struct OrderSettings {
  int runs = 100;
  std::uint64_t seed = 1;
  std::vector<int> lengths = {200, 600};
  std::vector<double> variances = {0.01, 0.1, 1.0};
};

// result[r][length][variance][method]: the order chosen in run r.
using OrderRun = std::vector<std::vector<std::array<int, kOrderMethods>>>;
std::vector<OrderRun> RunOrder(const OrderSettings& settings, int threads,
                               Progress* progress = nullptr);

std::vector<FlagSpec> OrderFlags();
void OrderExperiment(const Flags& flags, const std::filesystem::path& folder, int threads,
                     std::ostream& out, std::ostream* terminal);

}  // namespace sysid::lab

#endif  // SYSID_TOOLS_LAB_ORDER_H_
