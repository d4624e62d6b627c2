// File: multi_step.h
//
// Multi-step least squares, the method of Fenoval and Hollane: a third-order
// plant whose output is disturbed by coloured noise, estimated in three stages.
//
// Noise   e(k) = -1.0 e(k-1) - 0.41 e(k-2) + w(k), w white, e(0) = w(0)
// Plant   y(k) = -0.9 y(k-1) - 0.15 y(k-2) - 0.02 y(k-3) + 0.7 u(k-1)
//              - 1.5 u(k-2) + e(k), y(0) = e(0); samples before the record
//              count as 0
// Stage 1 the impulse response g(0) .. g(50) by one-shot least squares on the
//         equations y(i+49) = sum_j g(j) u(i+50-j): g(0) weighs the input
//         after the output, g(1) the current one, g(2) estimates b1 = 0.7
// Stage 2 the plant parameters (a1, a2, a3, b1, b2[, b3]) by recursive least
//         squares from 0 with P = 10^6 I, on the targets y(1), y(2), ...
// Stage 3 the noise filter (d1, d2) = (1.0, 0.41) by recursive least squares
//         on e itself, the first regressor (y(0), 0) [+ b3 u(0) in Hollane]
// Prints  the stage-2 estimates one a line, "误差平方和:%lf\n" with their
//         squared deviation from the plant, the stage-3 estimates, and
//         "误差平方和为：%lf\n" with theirs.
// Writes  the impulse response, 51 lines "%lf\n", and the result file: the
//         stage-2 estimates "%lf  " each, "\n", the stage-3 estimates
//         "%lf  " each and no line end.
//
// The two programs are two configurations of the method (kFenoval and
// kHollane below); both read the input u from "M.txt".

#ifndef SYSID_PROGRAMS_FENOVAL_MULTI_STEP_H_
#define SYSID_PROGRAMS_FENOVAL_MULTI_STEP_H_

#include <array>
#include <filesystem>
#include <iosfwd>
#include <vector>

#include "matrix.h"

namespace sysid::fenoval {

// How the two records are read from their files.
enum class ReadingOrder {
  kWholeRecords,  // all of u, then all of w
  kAlternating,   // u(i), then w(i), for each i in turn
};

// The first regressor of stage 3, (r0, 0).
enum class FirstNoiseRegressor {
  kOutput,                  // r0 = y(0)
  kOutputWithLastInputTerm  // r0 = y(0) + b3 u(0), b3 the last stage-2 estimate
};

// Where the two programs differ; everything else is the same.
struct MultiStepConfig {
  int record_length;     // N: values read from each input, samples simulated
  int equations;         // M: stage-1 equations, outputs y(49) .. y(M+48)
  int plant_parameters;  // 5: (a1, a2, a3, b1, b2); 6: and b3, which the plant lacks
  int recursive_steps;   // steps of stages 2 and 3, targets up to this index
  const char* noise_file;
  const char* impulse_file;
  const char* result_file;
  ReadingOrder reading;
  FirstNoiseRegressor first_noise_regressor;
};

inline constexpr MultiStepConfig kFenoval = {
    .record_length = 651,
    .equations = 601,
    .plant_parameters = 5,
    .recursive_steps = 600,
    .noise_file = "wnoise1.txt",
    .impulse_file = "h1.txt",
    .result_file = "fenoval.txt",
    .reading = ReadingOrder::kWholeRecords,
    .first_noise_regressor = FirstNoiseRegressor::kOutput,
};

inline constexpr MultiStepConfig kHollane = {
    .record_length = 851,
    .equations = 801,
    .plant_parameters = 6,
    .recursive_steps = 800,
    .noise_file = "wnoise2.txt",
    .impulse_file = "h2.txt",
    .result_file = "hollane.txt",
    .reading = ReadingOrder::kAlternating,
    .first_noise_regressor = FirstNoiseRegressor::kOutputWithLastInputTerm,
};

// The true values of the simulation, against which the estimates are judged:
// stage 2 (a1, a2, a3, b1, b2, b3), where the plant has no b3 (Fenoval judges
// the first five), and stage 3, the noise filter (d1, d2).
inline constexpr std::array<double, 6> kPlantTruth = {0.9, 0.15, 0.02, 0.7, -1.5, 0.0};
inline constexpr std::array<double, 2> kNoiseFilterTruth = {1.0, 0.41};

// The input file of both programs.
inline constexpr const char* kMultiStepInputFile = "M.txt";
// Terms of the impulse response, g(0) .. g(50).
inline constexpr int kImpulseTerms = 51;

// Stage 1: g(0) .. g(50) from `equations` equations on the records u and y.
// The normal matrix is inverted with matinv's negligible-pivot test; when it
// is singular the message of `report` is written and g is what the product
// with the matrix as matinv left it gives.
[[nodiscard]] std::vector<double> EstimateImpulseResponse(const std::vector<double>& u,
                                                          const std::vector<double>& y,
                                                          int equations, SingularReport report);

// The records and the estimates of stages 2 and 3 from u and w (the first
// record_length values of each), as the run makes them.
struct MultiStepFit {
  std::vector<double> e, y;                          // coloured noise and output
  std::vector<double> plant, plant_p;                // stage 2: estimate and its final P
  std::vector<double> noise_filter, noise_filter_p;  // stage 3
};
[[nodiscard]] MultiStepFit FitStages(const MultiStepConfig& config, const std::vector<double>& u,
                                     const std::vector<double>& w);

// Runs the method in `dir` in the configuration `config` and returns the exit
// status. Both inputs are read and checked before any file is written, so a
// failed run leaves the last impulse response and result file as they were; a
// missing or short input, a token that is not a number, or a file that cannot
// be created is one line on `err` and status 1. With both inputs short, the
// one whose reading fails first in the configuration's reading order is named.
int RunMultiStep(const MultiStepConfig& config, const std::filesystem::path& dir, std::ostream& out,
                 std::ostream& err);

inline int RunFenoval(const std::filesystem::path& dir, std::ostream& out, std::ostream& err) {
  return RunMultiStep(kFenoval, dir, out, err);
}
inline int RunHollane(const std::filesystem::path& dir, std::ostream& out, std::ostream& err) {
  return RunMultiStep(kHollane, dir, out, err);
}

inline constexpr const char* kFenovalHelp =
    "fenoval: multi-step least squares on a third-order plant with coloured noise:\n"
    "the impulse response, the plant parameters (a1, a2, a3, b1, b2) and the\n"
    "noise filter (d1, d2), each stage by least squares.\n"
    "\n"
    "Run it without arguments in a directory that holds\n"
    "  M.txt         input u, at least 651 numbers (for example an M-sequence)\n"
    "  wnoise1.txt   white noise w, at least 651 numbers\n"
    "It writes the impulse response g(0) .. g(50) to h1.txt, prints the estimates\n"
    "and their squared errors against (0.9, 0.15, 0.02, 0.7, -1.5) and (1.0, 0.41),\n"
    "and writes the estimates to fenoval.txt.\n";

inline constexpr const char* kHollaneHelp =
    "hollane: multi-step least squares on a third-order plant with coloured noise,\n"
    "fitting six plant parameters (a1, a2, a3, b1, b2, b3) over 851 samples; the\n"
    "plant has no b3, so its estimate is judged against 0.\n"
    "\n"
    "Run it without arguments in a directory that holds\n"
    "  M.txt         input u, at least 851 numbers (for example an M-sequence)\n"
    "  wnoise2.txt   white noise w, at least 851 numbers\n"
    "It writes the impulse response g(0) .. g(50) to h2.txt, prints the estimates\n"
    "and their squared errors against (0.9, 0.15, 0.02, 0.7, -1.5, 0) and\n"
    "(1.0, 0.41), and writes the estimates to hollane.txt.\n";

}  // namespace sysid::fenoval

#endif  // SYSID_PROGRAMS_FENOVAL_MULTI_STEP_H_
