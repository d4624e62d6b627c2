// File: brevane_judgement.h
//
// The judgement of Brevane's last window estimate (judgement.h): the estimate
// of the step at which the window loop stopped (the last line of
// "mdata.txt"), judged against the plant after the change, (a, b) =
// (0.6, 0.3), which also makes the validation record.
//
// Needs what Brevane ran on: u of "M序列.txt" and v of "Gauss2.txt", at least
// 902 values each. The standard errors are sigma^2 P, P the window's inverse
// information as the estimator carries it, sigma^2 from the residuals of the
// estimate on the 200 samples of the window.

#ifndef SYSID_PROGRAMS_BREVANE_BREVANE_JUDGEMENT_H_
#define SYSID_PROGRAMS_BREVANE_BREVANE_JUDGEMENT_H_

#include <cstdint>
#include <filesystem>

#include "judgement.h"

namespace sysid::brevane {

// The records as the demonstration makes them: the register-length-10
// M-sequence and 902 values of the suite's noise of variance 0.01.
[[nodiscard]] ProgramRecords DemonstrationRecords();
// "M序列.txt" and "Gauss2.txt" of a folder Brevane ran in.
[[nodiscard]] ProgramRecords RecordsIn(const std::filesystem::path& dir);

[[nodiscard]] ModelJudgement Judge(const ProgramRecords& records,
                                   std::uint64_t seed = kValidationSeed);

}  // namespace sysid::brevane

#endif  // SYSID_PROGRAMS_BREVANE_BREVANE_JUDGEMENT_H_
