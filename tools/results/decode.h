// File: decode.h
//
// What the programs printed and wrote, in the run's encoding, as UTF-8.

#ifndef SYSID_TOOLS_RESULTS_DECODE_H_
#define SYSID_TOOLS_RESULTS_DECODE_H_

#include <string>

#include "text.h"

namespace sysid::results {

// Text in `encoding` as UTF-8; a byte sequence that is not valid in it
// becomes U+FFFD. An EncodingError when the C library has no conversion
// from GBK.
[[nodiscard]] std::string DecodeText(const std::string& text, Encoding encoding);

}  // namespace sysid::results

#endif  // SYSID_TOOLS_RESULTS_DECODE_H_
