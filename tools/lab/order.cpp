/*
 * Measures how often three methods choose each model order for a simulated plant. OrderExperiment
 * reads the settings, has RunOrder simulate and judge the records in parallel, then tallies the
 * choices with CountOrders and writes a printed table, two CSV files and the settings. Results are
 * nested as run, length, variance, method, and the positions follow the settings' lists, so the
 * same settings must be used for running, counting and reporting.
 */
#include "order.h"

#include <algorithm>
#include <ostream>

#include "csv_table.h"
#include "korvane.h"
#include "lab_input.h"
#include "lab_output.h"
#include "seeded_noise.h"
#include "text.h"

namespace sysid::lab {
namespace {

// The orders chosen on one record by the AIC order recursion (raised while
// AIC falls strictly), by the F-test (every order raised) and by the pure AIC
// search. Both order methods raise the same recursion from the same start, so
// the AIC recursion reads its losses from the F-test's: a raise computes the
// same whether or not more raises follow. After the raise to order n + 1 the
// AIC recursion judges the criteria of orders 1 .. n, and stops when order n
// is not the one they select.
std::array<OrderChoice, kOrderMethods> ChooseOrders(const korvane::PlantRecords& records) {
  const int rows = static_cast<int>(records.z.size()) - 10;
  const korvane::OrderFits fits =
      korvane::RaiseOrders(records, [](const std::vector<double>&) { return true; });
  // Entry n - 1 of both losses and aic belongs to order n. If order 3 is the first not selected,
  // aic ends with three criteria, and the choice below is made among orders 1 to 3 only.
  std::vector<double> aic;
  for (int n = 1; n < korvane::kMaxOrder; ++n) {
    aic.push_back(korvane::AicOfOrder(fits.losses[n - 1], rows, n));
    if (korvane::ChooseAicOrder(aic).selected != n) break;
  }
  // The first statistic compares order 2 with order 1, so t[n - 2] belongs to order n and there is
  // one entry fewer than there are orders.
  std::vector<double> t;
  for (int n = 2; n <= korvane::kMaxOrder; ++n) {
    t.push_back(korvane::FStatistic(fits.losses[n - 2], fits.losses[n - 1], rows, n));
  }
  const int aic_order = korvane::ChooseAicOrder(aic).selected;
  const int ftest_order = korvane::ChooseFTestOrder(t);
  const int pair = korvane::ChoosePureAicPair(korvane::FitEveryPair(records).aic);
  const int highest = korvane::kPureAicHighestOrder;
  // A pair index is zero-based with nb varying fastest. With a highest order of 5, index 13 gives
  // na = 13 / 5 + 1 = 3 and nb = 13 % 5 + 1 = 4, hence order 4.
  return {OrderChoice{aic_order, aic_order}, OrderChoice{ftest_order, ftest_order},
          OrderChoice{pair / highest + 1, pair % highest + 1}};
}

}  // namespace

std::vector<OrderRun> RunOrder(const OrderSettings& settings, int threads, Progress* progress) {
  const int longest = *std::max_element(settings.lengths.begin(), settings.lengths.end());
  // One input is made at the greatest length and shorter records take its beginning, so the runs
  // differ only in their noise. The list of lengths must not be empty, since the maximum is
  // dereferenced.
  const std::vector<double> input = LabInput(longest);
  // Sized before the parallel loop, so threads fill separate elements without the outer vector
  // ever moving.
  std::vector<OrderRun> runs(settings.runs);
  ParallelRuns(settings.runs, threads, progress, [&](int r) {
    for (int n : settings.lengths) {
      std::vector<std::array<OrderChoice, kOrderMethods>> by_variance;
      for (double variance : settings.variances) {
        korvane::PlantRecords records;
        records.u.assign(input.begin(), input.begin() + n);
        // The seed depends on the run alone: with first seed 1, run 3 uses seed 4 at each length
        // and variance.
        records.e = SeededWhiteNoise(settings.seed + r, n, 0.0, variance);
        records.z = korvane::SimulatePlant(records.u, records.e);
        by_variance.push_back(ChooseOrders(records));
      }
      runs[r].push_back(by_variance);
    }
  });
  return runs;
}

OrderCounts CountOrders(const OrderSettings& settings, const std::vector<OrderRun>& runs) {
  OrderCounts counts(settings.lengths.size(),
                     std::vector<std::array<OrderHistogram, kOrderMethods>>(settings.variances.size()));
  for (std::size_t l = 0; l < settings.lengths.size(); ++l) {
    for (std::size_t v = 0; v < settings.variances.size(); ++v) {
      for (int m = 0; m < kOrderMethods; ++m) {
        OrderHistogram& count = counts[l][v][m];
        count.fill(0);
        // Clamping keeps the index inside the histogram. An order of 0 or less lands in bin 0,
        // which the summaries leave out, so their shares can then add up to less than 1.
        for (const OrderRun& run : runs) ++count[std::clamp(run[l][v][m].order(), 0, korvane::kMaxOrder)];
      }
    }
  }
  return counts;
}

CsvTable OrderSummaryTable(const OrderSettings& settings, const OrderCounts& counts) {
  CsvTable table({"samples", "variance", "method", "order", "runs", "share"});
  for (std::size_t l = 0; l < settings.lengths.size(); ++l) {
    for (std::size_t v = 0; v < settings.variances.size(); ++v) {
      for (int m = 0; m < kOrderMethods; ++m) {
        for (int order = 1; order <= korvane::kMaxOrder; ++order) {
          const int count = counts[l][v][m][order];
          table.Row().Cell(settings.lengths[l]).Cell(settings.variances[v])
              .Cell(std::string(kOrderMethodNames[m])).Cell(order).Cell(count)
              .Cell(static_cast<double>(count) / settings.runs);
        }
      }
    }
  }
  return table;
}

Command OrderCommand() {
  return ExperimentCommand(
      "order", "100",
      {{"lengths", "N", "200,600", "record lengths N", WholeNumbers({30}, {1000000})},
       {"variances", "V", "0.01,0.1,1", "variances of the white noise e", Numbers({0}, {1e6})}});
}

OrderSettings OrderFromLine(const CommandLine& line) {
  OrderSettings settings;
  settings.runs = RunCount(line);
  settings.seed = FirstSeed(line);
  settings.lengths = line.WholeNumbers("lengths");
  settings.variances = line.Numbers("variances");
  return settings;
}

void OrderExperiment(const CommandLine& line, const std::filesystem::path& folder, int threads,
                     std::ostream& out, std::ostream* terminal) {
  const OrderSettings settings = OrderFromLine(line);
  // The progress object is gone once this returns, so its line is finished before the table is
  // printed. If a run throws, none of the result files below is written.
  const std::vector<OrderRun> runs = RunWithProgress(
      terminal, "order", settings.runs,
      [&](Progress* progress) { return RunOrder(settings, threads, progress); });

  CsvTable per_run({"run", "seed", "samples", "variance", "method", "order", "na", "nb"});
  const OrderCounts counts = CountOrders(settings, runs);
  out << StrFormat("order: %d runs; runs choosing each order 1 .. %d (true order %d)\n",
                   settings.runs, korvane::kMaxOrder, kTrueOrder);
  for (std::size_t l = 0; l < settings.lengths.size(); ++l) {
    for (std::size_t v = 0; v < settings.variances.size(); ++v) {
      for (int m = 0; m < kOrderMethods; ++m) {
        for (int r = 0; r < settings.runs; ++r) {
          const OrderChoice& choice = runs[r][l][v][m];
          // The seed repeats the sum used in RunOrder, so a row names the noise that produced it.
          // The order here is not clamped, unlike in the histogram.
          per_run.Row().Cell(r).Cell(settings.seed + r).Cell(settings.lengths[l])
              .Cell(settings.variances[v]).Cell(std::string(kOrderMethodNames[m]))
              .Cell(choice.order()).Cell(choice.na).Cell(choice.nb);
        }
        out << StrFormat("N=%-6d variance=%-6g %-8s", settings.lengths[l], settings.variances[v],
                         kOrderMethodNames[m]);
        for (int order = 1; order <= korvane::kMaxOrder; ++order) {
          out << StrFormat(" %4d", counts[l][v][m][order]);
        }
        out << '\n';
      }
    }
  }
  WriteLabFile(folder, "order_runs.csv", per_run.text());
  WriteLabFile(folder, "order_summary.csv", OrderSummaryTable(settings, counts).text());
  WriteSettingsFile(folder, line, settings.seed, settings.runs);
}

}  // namespace sysid::lab
