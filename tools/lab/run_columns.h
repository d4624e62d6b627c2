// File: run_columns.h
//
// The columns of an experiment's summary (one estimate or error each), one
// row per run in run order, whose memory does not grow with the runs: the
// rows are held in memory up to a budget and beyond it in a temporary file
// (created and at once unlinked in a given folder, so that nothing is left
// behind), read back in run order for each pass.
//
// Every figure is that of all the values held: sums in run order, the sum of
// squared deviations about given centres in run order, and the robust
// figures (robust_spread.h). In memory they are taken as Robust() takes
// them; from the file the exact order statistics come from a radix
// selection over order-preserving 64-bit keys of the values (histogram
// passes over the file narrow each column's median to a few candidates, and
// those are held and selected), so both give the same numbers (a zero
// median aside, whose sign Robust() takes from either of -0 and +0 when a
// column holds both: the keys take -0 as the smaller).

#ifndef SYSID_TOOLS_LAB_RUN_COLUMNS_H_
#define SYSID_TOOLS_LAB_RUN_COLUMNS_H_

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "lab_output.h"
#include "parallel_runs.h"
#include "robust_spread.h"

namespace sysid::lab {

class RunColumns {
 public:
  // The bytes of values held in memory before they go to the file.
  static constexpr std::size_t kDefaultBudget = std::size_t{8} << 20;

  // `columns` values a run; the temporary file, once needed, goes into
  // `folder` (empty: the system's folder for temporary files).
  RunColumns(std::size_t columns, std::filesystem::path folder = {},
             std::size_t budget = kDefaultBudget);
  ~RunColumns();
  RunColumns(const RunColumns&) = delete;
  RunColumns& operator=(const RunColumns&) = delete;

  // The next run's values, one a column. A LabError naming the folder when
  // the temporary file cannot be made or written.
  void Append(std::span<const double> row);

  std::int64_t runs() const { return runs_; }
  bool on_file() const { return file_ >= 0; }

  // Each column's sum and sum of squares, in run order.
  const std::vector<double>& Sums() const { return sums_; }
  const std::vector<double>& SumsOfSquares() const { return squares_; }
  // Each column's sum of (value - centres[c])^2, in run order.
  std::vector<double> SquaredDeviations(const std::vector<double>& centres);
  // Each column's median, robust spread and values beyond five spreads.
  std::vector<RobustFigures> Robust();

 private:
  template <typename Visit>
  void ForEachRow(Visit visit);
  void Flush();
  [[noreturn]] void Fail() const;
  // Each column's values of ranks `rank` and `rank` - 1 (when `rank` > 0)
  // among transform(c, value), by radix selection over the file.
  template <typename Transform>
  void Select(std::int64_t rank, Transform transform, std::vector<double>& at_rank,
              std::vector<double>& below_rank);

  std::size_t columns_;
  std::filesystem::path folder_;
  std::size_t budget_;
  std::int64_t runs_ = 0;
  std::vector<double> sums_, squares_;
  std::vector<double> rows_;  // the rows in memory, or those not yet written
  int file_ = -1;
};

// One run's values, one a column, and its rows of the runs table.
struct ColumnsRun {
  std::vector<double> values;
  std::string rows;
};

// The runs of an experiment, streamed (StreamRuns) with a progress line
// "label: done/total runs" on `terminal`: run(r) gives run r's ColumnsRun on
// its thread, and in run order its values go to `columns` and its rows to
// `per_run`.
template <typename Run>
void StreamRunsToColumns(std::ostream* terminal, const char* label, int runs, int threads,
                         Run run, RunColumns& columns, StreamedLabFile& per_run) {
  RunWithProgress(terminal, label, runs, [&](Progress* progress) {
    StreamRuns<ColumnsRun>(runs, threads, progress, run, [&](int, const ColumnsRun& done) {
      columns.Append(done.values);
      per_run.Append(done.rows);
    });
    return 0;
  });
}

}  // namespace sysid::lab

#endif  // SYSID_TOOLS_LAB_RUN_COLUMNS_H_
