// File: decode.h
//
// What the programs printed and wrote, in the run's encoding, as UTF-8: the
// kit's decoder (text.h), under the readers' name.

#ifndef SYSID_TOOLS_RESULTS_DECODE_H_
#define SYSID_TOOLS_RESULTS_DECODE_H_

#include "text.h"

namespace sysid::results {

using sysid::DecodeText;

}  // namespace sysid::results

#endif  // SYSID_TOOLS_RESULTS_DECODE_H_
