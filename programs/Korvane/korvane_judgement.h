// File: korvane_judgement.h
//
// The judgement of the model that one of Korvane's methods selects
// (judgement.h): the estimates of its selected order against the fifth-order
// plant's coefficients (0 for a lag the plant lacks; a lag the model lacks is
// not judged).
//
// Needs the dialog's fields of the run (the defaults, or those of
// `korvane --run`): the method is re-run in memory on the signals that the
// run button writes for them, read back as the method reads them, so the
// estimates are those of the run's sita file. The standard errors are those
// of least squares, sigma^2 (Phi' Phi)^-1 over the method's regression rows.
// Where the selected order is not the plant's, the lesson says so: a
// criterion that stops early is what the dialog teaches.

#ifndef SYSID_PROGRAMS_KORVANE_KORVANE_JUDGEMENT_H_
#define SYSID_PROGRAMS_KORVANE_KORVANE_JUDGEMENT_H_

#include <cstdint>

#include "judgement.h"
#include "korvane.h"

namespace sysid::korvane {

// `method`: kOrderRecursionAicIndex, kFTestIndex or kPureAicIndex.
[[nodiscard]] ModelJudgement Judge(const KorvaneFields& fields, int method,
                                   std::uint64_t seed = kValidationSeed);

}  // namespace sysid::korvane

#endif  // SYSID_PROGRAMS_KORVANE_KORVANE_JUDGEMENT_H_
