// File: tessary.h
//
// Tessary: the five parameters of a nonlinear model with seven states,
// estimated by a contracting random search that compares simulated state
// trajectories with measured ones.
//
// Model  dx/dt from constant inflows p4, 7 and 1.75 into x0, x1, x2, an
//        outflow q x_k from every state (q = p4 + 8.75) and four bilinear
//        rates p0 x0 x1, p1 x1 x2, p2 x3 x4 and sqrt(0.9) p3 x0 x5; simulated
//        by classical fourth-order Runge-Kutta, 40 steps of h = 0.005 from a
//        fixed initial state.
// Method 50 iterations of 101 trials around a centre that starts at
//        (50, 100, 100, 50, 10), inside a region that starts at half of it and
//        shrinks by 0.97^(it^1.34) after iteration it; the random offsets come
//        from a table, so a run is repeatable.
//
// Reads  "rand.txt"  the random table: 101 rows of 20 numbers in [-1, 1]
//        "simu.txt"  the measured trajectory: 40 rows of the 7 states, row i
//                    at time (i + 1) h
// Prints the five estimates, one a line, and the lowest criterion (the sum of
//        squared differences between simulated and measured states), in the
//        output stream's default format (six significant digits); for
//        measurements simulated with (40, 90, 110, 45, 12):
//          39.9566
//          89.6817
//          109.525
//          45.1302
//          11.9956
//          the NLJ target val is 4.88453e-06
//        When no trial improves on the starting criterion 100000, only the
//        last line is printed.

#ifndef SYSID_PROGRAMS_TESSARY_TESSARY_H_
#define SYSID_PROGRAMS_TESSARY_TESSARY_H_

#include <array>
#include <filesystem>
#include <iosfwd>
#include <string>

namespace sysid::tessary {

inline constexpr int kStateCount = 7;
inline constexpr int kParameterCount = 5;

// The state of every simulation at time 0, and its step and number of steps.
inline constexpr std::array<double, kStateCount> kInitialState = {
    0.1883, 0.2507, 0.0467, 0.0899, 0.1804, 0.1394, 0.1046};
inline constexpr double kStepSize = 0.005;
inline constexpr int kTrajectorySteps = 40;

// The random table and the measured trajectory.
inline constexpr int kTrialCount = 101;
inline constexpr int kRandomColumns = 20;
inline constexpr const char* kRandomTableFile = "rand.txt";
inline constexpr const char* kMeasurementFile = "simu.txt";

// The criterion a trial must reach before any trial has been simulated.
inline constexpr double kStartingCriterion = 100000.0;

using Parameters = std::array<double, kParameterCount>;


// dx_k/dt of the model at the 7 states `x` with the 5 parameters `p`, for
// k = 0 .. 6; 0.0 for any other k.
[[nodiscard]] double ModelDerivative(const double* x, const double* p, int k);

// Advances the 7 states `x` in place by `n` Runge-Kutta steps of `h` with the
// parameters `p`, and writes the state after step i + 1 into row i of
// `trajectory` (n rows of 7, row-major). n = 0 leaves x and trajectory alone.
void IntegrateRungeKutta(const double* p, double* x, double h, double* trajectory, int n);

// Reads "rand.txt" and "simu.txt" from `dir`, then searches for `iterations`
// iterations around the centre `m` inside the region `r`, both updated in
// place. `best_criterion` is the lowest criterion found so far: a trial
// improves when it is at or below it, and it keeps the lowest value for the
// caller. True when at least one iteration improved. A missing or short input
// file, or a token in it that is not a number, throws RunError naming the
// file before any trial is simulated.
bool RandomSearch(const std::filesystem::path& dir, tessary::Parameters& m, tessary::Parameters& r,
                  int iterations, double& best_criterion);

// The inputs of a run as testsignal writes them ("testsignal random",
// "testsignal trajectory"). The random table: 2 r - 1 of the kit's uniform
// stream from seed 12345, kTrialCount rows of kRandomColumns numbers with six
// decimals. The measured trajectory: the model integrated with `p` from the
// initial state, kTrajectorySteps rows of the 7 states, every number exact
// ("%.17g"), so that a search on it can reach the criterion 0 at `p`.
std::string RandomTableText();
std::string TrajectoryText(const Parameters& p);

// Runs Tessary in `dir` and returns its exit status: 0 after the search, 1
// with one line on `err` when an input file is missing, short or holds a
// token that is not a number (nothing is then printed on `out`).
int RunTessary(const std::filesystem::path& dir, std::ostream& out, std::ostream& err);

inline constexpr const char* kTessaryHelp =
    "tessary: random-search estimation of the five parameters of a nonlinear\n"
    "model with seven states, from a measured state trajectory.\n"
    "\n"
    "Run it without arguments in a directory that holds\n"
    "  rand.txt   the random table, 101 rows of 20 numbers in [-1, 1]\n"
    "  simu.txt   the measured trajectory, 40 rows of the 7 states, h = 0.005\n"
    "             (testsignal random and testsignal trajectory write both)\n"
    "It searches 50 iterations of 101 trials from (50, 100, 100, 50, 10) and\n"
    "prints the five estimates and the lowest sum of squared state errors.\n";

}  // namespace sysid::tessary

#endif  // SYSID_PROGRAMS_TESSARY_TESSARY_H_
