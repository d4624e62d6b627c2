// File: garvent_judgement.h
//
// The judgement of Garvent's last estimate (judgement.h): the estimate of the
// step at which the recursion stopped (the last line of "Data3.txt"), plant
// and moving-average noise model, against (-1.5, 0.7, 1.0, 0.5, -1.0, 0.2).
//
// Needs what Garvent ran on: u of "data1.txt" (whole numbers) and v of
// "data2.txt", at least 600 values each. The standard errors are sigma^2 P,
// P the recursion's own, sigma^2 from the residuals of its steps.

#ifndef SYSID_PROGRAMS_GARVENT_GARVENT_JUDGEMENT_H_
#define SYSID_PROGRAMS_GARVENT_GARVENT_JUDGEMENT_H_

#include <cstdint>
#include <filesystem>

#include "judgement.h"

namespace sysid::garvent {

// The records as the demonstration makes them: the register-length-10
// M-sequence and 600 values of the suite's noise of variance 0.0004.
[[nodiscard]] ProgramRecords DemonstrationRecords();
// "data1.txt" and "data2.txt" of a folder Garvent ran in.
[[nodiscard]] ProgramRecords RecordsIn(const std::filesystem::path& dir);

[[nodiscard]] ModelJudgement Judge(const ProgramRecords& records,
                                   std::uint64_t seed = kValidationSeed);

}  // namespace sysid::garvent

#endif  // SYSID_PROGRAMS_GARVENT_GARVENT_JUDGEMENT_H_
