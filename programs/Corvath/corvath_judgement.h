// File: corvath_judgement.h
//
// The judgement of Corvath's fifth-order model (judgement.h), the parameters
// of the closing section of "shuchu.txt", against the plant's
// (a1, b1, ..., a5, b5). The order is the reader's choice from the F
// statistics; the fifth is the plant's.
//
// Needs what Corvath ran on: u of "mxulie1.txt" (620 numbers, or one period
// of 255 continued) and v of "baizaosheng1.txt" (620). The standard errors
// are those of least squares, sigma^2 (H' H)^-1 on the 600 regression rows.

#ifndef SYSID_PROGRAMS_CORVATH_CORVATH_JUDGEMENT_H_
#define SYSID_PROGRAMS_CORVATH_CORVATH_JUDGEMENT_H_

#include <cstdint>
#include <filesystem>

#include "judgement.h"

namespace sysid::corvath {

// The records as the demonstration makes them: one period of the
// register-length-8 M-sequence continued with period 255, and 620 values of
// the suite's noise of variance 0.1.
[[nodiscard]] ProgramRecords DemonstrationRecords();
// "mxulie1.txt" (continued as Corvath continues it) and "baizaosheng1.txt".
[[nodiscard]] ProgramRecords RecordsIn(const std::filesystem::path& dir);

[[nodiscard]] ModelJudgement Judge(const ProgramRecords& records,
                                   std::uint64_t seed = kValidationSeed);

}  // namespace sysid::corvath

#endif  // SYSID_PROGRAMS_CORVATH_CORVATH_JUDGEMENT_H_
