// File: korvane_internal.h
//
// What Korvane's three methods share around their estimators: reading the
// data set, composing the panes, writing the summary file.

#ifndef SYSID_GUI_KORVANE_KORVANE_INTERNAL_H_
#define SYSID_GUI_KORVANE_KORVANE_INTERNAL_H_

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korvane.h"

namespace sysid::korvane::internal {

// The message for a data length or start position the methods cannot run
// with, or "" when both are usable.
[[nodiscard]] std::string RecordLengthProblem(int length, int start);

// Where the input record starts in "MSerials.txt".
enum class InputStart {
  kAfterStart,  // after the first p values
  kFirstValue,  // at the first value, whatever p is
};

// The data set of a method: N input values of "MSerials.txt" from `input`,
// N noise values of "WhiteNoise2.txt" (values the files do not hold stay 0),
// and the plant's output. Empty, with `problem` set, for a data length or
// start position the methods cannot run with (RecordLengthProblem) or when
// either file cannot be opened, naming it.
[[nodiscard]] std::optional<PlantRecords> ReadDataSet(const std::filesystem::path& dir,
                                                      int length, int start, InputStart input,
                                                      std::string* problem);

// Writes the first `count` values of u, e and z, one a line, to
// "<base>.txt" for the three base names.
void WriteRecords(const std::filesystem::path& dir, const PlantRecords& records, int count,
                  const char* u_name, const char* e_name, const char* z_name);

// The three panes for the selected orders and the estimates a^_1 .. a^_na,
// b^_1 .. b^_nb, against the plant's coefficients.
void ComposePanes(const std::vector<double>& a_hat, const std::vector<double>& b_hat,
                  KorvaneResult* result);

// Writes the summary file `name` in `dir` in the encoding setting. False, with
// the result's problem set, when it cannot be written.
[[nodiscard]] bool WriteSummary(const std::filesystem::path& dir, std::string_view name,
                                std::string_view utf8_text, KorvaneResult* result);

// The warning of a run in which a matrix was singular.
inline constexpr const char* kSingularWarning =
    "a matrix was singular: the estimates of this run are meaningless";

}  // namespace sysid::korvane::internal

#endif  // SYSID_GUI_KORVANE_KORVANE_INTERNAL_H_
