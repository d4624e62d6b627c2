// File: elvaris_judgement.h
//
// The judgement of Elvaris's final estimate (judgement.h), (a1, a2, b1, b2)
// against (-1.5, 0.7, 1.0, 0.5); the true plant's noise is C(q) w with
// C = 1 - q^-1 + 0.2 q^-2, which makes the validation record.
//
// Needs what Elvaris ran on: u of "m.txt" and w of "wnoise.txt", at least 607
// values each. The standard errors are those of instrumental variables on
// coloured noise: R^-1 S R^-T, R = sum z(t) phi(t)', S = sum over t and
// |tau| <= 2 of r(tau) z(t) z(t - tau)', with the instruments z of the
// auxiliary model of the final estimate and r the autocovariance of the
// equation errors, which for this moving average of order 2 ends at lag 2.

#ifndef SYSID_PROGRAMS_ELVARIS_ELVARIS_JUDGEMENT_H_
#define SYSID_PROGRAMS_ELVARIS_ELVARIS_JUDGEMENT_H_

#include <cstdint>
#include <filesystem>

#include "judgement.h"

namespace sysid::elvaris {

// The records as the demonstration makes them: the register-length-10
// M-sequence and 607 values of the suite's noise of variance 0.01.
[[nodiscard]] ProgramRecords DemonstrationRecords();
// "m.txt" and "wnoise.txt" of a folder Elvaris ran in.
[[nodiscard]] ProgramRecords RecordsIn(const std::filesystem::path& dir);

[[nodiscard]] ModelJudgement Judge(const ProgramRecords& records,
                                   std::uint64_t seed = kValidationSeed);

}  // namespace sysid::elvaris

#endif  // SYSID_PROGRAMS_ELVARIS_ELVARIS_JUDGEMENT_H_
