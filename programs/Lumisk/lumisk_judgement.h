// File: lumisk_judgement.h
//
// The judgement of the CARMA model that Lumisk selects (judgement.h): the
// estimates (a1, b1, c1, a2, b2, c2, ...) of its selected order against the
// plant's (0 for a lag the plant lacks; a lag the model lacks is not judged).
//
// Needs the dialog's fields of the run and what RunEstimation returned for
// them (run it in any folder after the two signal buttons, as `lumisk
// --noise --mseq --run` does): the estimates are the run's own; the signals
// are made again from the fields, read back as the run reads them. The
// standard errors are those of least squares on the CARMA pass's regressors
// (-y, u, e-hat), e-hat the CAR pass's residuals, sigma^2 (Phi' Phi)^-1.
// Where the selected order is not the plant's (model two, of order 5, comes
// out at order 2 on the dialog's defaults), the lesson says so.

#ifndef SYSID_PROGRAMS_LUMISK_LUMISK_JUDGEMENT_H_
#define SYSID_PROGRAMS_LUMISK_LUMISK_JUDGEMENT_H_

#include <cstdint>

#include "judgement.h"
#include "lumisk.h"

namespace sysid::lumisk {

[[nodiscard]] ModelJudgement Judge(const LumiskFields& fields, const EstimationResult& run,
                                   std::uint64_t seed = kValidationSeed);

}  // namespace sysid::lumisk

#endif  // SYSID_PROGRAMS_LUMISK_LUMISK_JUDGEMENT_H_
