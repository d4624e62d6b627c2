/*
 * Turns text into UTF-8, putting U+FFFD where bytes cannot be decoded instead of failing.
 * DecodeText sends GBK through iconv and treats any other encoding as UTF-8 to be checked. Both
 * paths resume one byte after a bad one, so the text behind it is kept; only a missing converter
 * throws.
 */
#include "decode.h"

#include <iconv.h>

#include <memory>
#include <type_traits>

namespace sysid::results {
namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD

struct IconvCloser {
  void operator()(iconv_t cd) const { iconv_close(cd); }
};
using IconvHandle = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

// A conversion from GBK; a failed iconv_open gives no handle to close.
IconvHandle OpenFromGbk() {
  const iconv_t cd = iconv_open("UTF-8", "GBK");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw EncodingError("no conversion from GBK");
  return IconvHandle(cd);
}

std::string GbkToUtf8(const std::string& text) {
  const IconvHandle cd = OpenFromGbk();
  std::string out;
  std::string in = text;
  char* in_ptr = in.data();
  std::size_t in_left = in.size();
  // Four output bytes per input byte leave room for any GBK character, so a failure below comes
  // from the input and not from a full buffer.
  std::string buffer(4 * in.size() + 16, '\0');
  while (in_left > 0) {
    char* out_ptr = buffer.data();
    std::size_t out_left = buffer.size();
    const std::size_t done = iconv(cd.get(), &in_ptr, &in_left, &out_ptr, &out_left);
    // Text converted before a failure is appended first, which keeps the replacement mark in its
    // proper position.
    out.append(buffer.data(), buffer.size() - out_left);
    if (done == static_cast<std::size_t>(-1)) {
      // A byte that starts no GBK character: U+FFFD in its place.
      out += kReplacement;
      ++in_ptr;
      --in_left;
    }
  }
  return out;
}

// Every byte that starts no valid UTF-8 sequence becomes U+FFFD.
std::string CheckedUtf8(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the length: 0xE4 >> 4 is 14, so 3 bytes. A stray continuation
    // byte such as 0x80 matches nothing and gets 0.
    const std::size_t length = byte < 0x80 ? 1 : (byte >> 5) == 6 ? 2 : (byte >> 4) == 14 ? 3
                               : (byte >> 3) == 30                 ? 4
                                                                   : 0;
    // Testing the length first keeps text[i + k] within the string when a sequence is cut off at
    // the end.
    bool valid = length > 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      valid = (static_cast<unsigned char>(text[i + k]) >> 6) == 2;
    }
    if (valid) {
      out.append(text, i, length);
      i += length;
    } else {
      out += kReplacement;
      ++i;
    }
  }
  return out;
}

}  // namespace

std::string DecodeText(const std::string& text, Encoding encoding) {
  return encoding == Encoding::kGbk ? GbkToUtf8(text) : CheckedUtf8(text);
}

}  // namespace sysid::results
