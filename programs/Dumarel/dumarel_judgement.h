// File: dumarel_judgement.h
//
// The judgement of Dumarel's final estimate (judgement.h). The plant switches
// at sample 300, and the recursion's last estimate is meant to track the
// plant in force at the end, (a, b) = (0.6, 0.3): that plant makes the
// validation record and is the truth the estimate is judged against.
//
// Needs what Dumarel ran on: u of "m.txt" and v of "whitenoise.txt", at least
// 1000 values each. The standard errors are those of recursive least squares
// with forgetting: sigma^2 P S P, S = sum lambda^(2 (N - t)) phi(t) phi(t)',
// with sigma^2 from the residuals of the final estimate on the samples after
// the switch (sigma^2 P alone would count each sample once, not as weighted).

#ifndef SYSID_PROGRAMS_DUMAREL_DUMAREL_JUDGEMENT_H_
#define SYSID_PROGRAMS_DUMAREL_DUMAREL_JUDGEMENT_H_

#include <cstdint>
#include <filesystem>

#include "judgement.h"

namespace sysid::dumarel {

// The records as the demonstration makes them (demo.sh): one period of the
// register-length-10 M-sequence and 1000 values of the suite's noise of
// variance 0.1.
[[nodiscard]] ProgramRecords DemonstrationRecords();
// "m.txt" and "whitenoise.txt" of a folder Dumarel ran in; a RunError names a
// file that is missing or short.
[[nodiscard]] ProgramRecords RecordsIn(const std::filesystem::path& dir);

// Runs the recursion on the records (as Dumarel does) and judges its final
// estimate on a validation record of the same input and seeded noise of the
// records' noise variance.
[[nodiscard]] ModelJudgement Judge(const ProgramRecords& records,
                                   std::uint64_t seed = kValidationSeed);

}  // namespace sysid::dumarel

#endif  // SYSID_PROGRAMS_DUMAREL_DUMAREL_JUDGEMENT_H_
