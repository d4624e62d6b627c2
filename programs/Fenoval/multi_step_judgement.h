// File: multi_step_judgement.h
//
// The judgement of Fenoval's and Hollane's model (judgement.h): the plant of
// stage 2 and the noise filter of stage 3 together,
//   A(q) y = B(q) u + w / D(q),  that is  (A D) y = (B D) u + w,
// the equation-error model in which the white noise w is the prediction
// error. The parameters are (a1, a2, a3, b1, b2[, b3], d1, d2) against the
// plant's (0.9, 0.15, 0.02, 0.7, -1.5[, 0], 1.0, 0.41).
//
// Needs what the program ran on: u of "M.txt" and w of its noise file
// ("wnoise1.txt", "wnoise2.txt"), record_length values each. The standard
// errors are sigma^2 P of each stage's recursion, sigma^2 from the residuals
// of its final estimate over its targets.

#ifndef SYSID_PROGRAMS_FENOVAL_MULTI_STEP_JUDGEMENT_H_
#define SYSID_PROGRAMS_FENOVAL_MULTI_STEP_JUDGEMENT_H_

#include <cstdint>
#include <filesystem>

#include "judgement.h"
#include "multi_step.h"

namespace sysid::fenoval {

// The records as the demonstration makes them: the register-length-10
// M-sequence and record_length values of the suite's noise of variance 0.1.
[[nodiscard]] ProgramRecords DemonstrationRecords(const MultiStepConfig& config);
// "M.txt" and the configuration's noise file of a folder the program ran in.
[[nodiscard]] ProgramRecords RecordsIn(const MultiStepConfig& config,
                                       const std::filesystem::path& dir);

[[nodiscard]] ModelJudgement Judge(const MultiStepConfig& config, const ProgramRecords& records,
                                   std::uint64_t seed = kValidationSeed);

}  // namespace sysid::fenoval

#endif  // SYSID_PROGRAMS_FENOVAL_MULTI_STEP_JUDGEMENT_H_
