// File: text.h
//
// Formatted text and the suite's text encoding.
//
// The suite's Chinese texts are written in the sources as UTF-8. What the
// programs write (console text, file contents, Chinese file names) follows
// the character set of the user's locale: UTF-8 in a UTF-8 locale, GBK (code
// page 936, the encoding of the suite's stored files) in any other. The
// environment variable SYSID_ENCODING overrides the locale:
//
//   unset           the locale's: UTF-8 when its character set is UTF-8, else GBK
//   "GBK"           GBK
//   "UTF-8"         UTF-8, unchanged
//   anything else   a clear error (EncodingError)
//
// The locale is the one the environment names for character types (LC_ALL,
// else LC_CTYPE, else LANG, the first that is set and not empty), whatever
// the program has set with setlocale; a locale that is not installed counts
// by the character set in its name ("en_US.UTF-8", "zh_CN.utf8").

#ifndef SYSID_KIT_TEXT_H_
#define SYSID_KIT_TEXT_H_

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sysid {

// printf-style formatting into a string, with the C library's own conversions,
// so that "%lf", "%10.6f" and "%3d" give exactly the characters they give in
// a C program.
[[nodiscard]] std::string StrFormat(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
// The same, appended to `out`.
void StrAppendFormat(std::string& out, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

enum class Encoding { kGbk, kUtf8 };

// An unknown SYSID_ENCODING, or a text that the encoding cannot represent.
class EncodingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The encoding selected by SYSID_ENCODING or else by the locale, read afresh
// on every call. Throws EncodingError for a SYSID_ENCODING other than unset,
// "GBK" and "UTF-8".
[[nodiscard]] Encoding EncodingFromEnvironment();

// The rule above as the programs' help texts state it, two lines.
inline constexpr const char* kEncodingHelp =
    "The encoding follows the locale: UTF-8 in a UTF-8 locale, GBK in any other;\n"
    "SYSID_ENCODING=GBK or SYSID_ENCODING=UTF-8 overrides the locale.\n";

// Whether the environment's locale for character types has the character set
// UTF-8 (see above).
[[nodiscard]] bool LocaleIsUtf8();

// Converts UTF-8 text into `encoding`. Throws EncodingError for text that is
// not UTF-8 or has no GBK form.
[[nodiscard]] std::string EncodeText(std::string_view utf8, Encoding encoding);
// The same, in the encoding of the environment.
[[nodiscard]] std::string ToOutputText(std::string_view utf8);

// Text in `encoding` (what a program printed or wrote) as UTF-8; a byte
// sequence that is not valid in it becomes U+FFFD. Throws EncodingError when
// the C library has no conversion from GBK.
[[nodiscard]] std::string DecodeText(std::string_view text, Encoding encoding);

// The path of the file called `utf8_name` in `dir`, the name in the encoding
// of the environment: "递推结果.txt" is created under its GBK bytes outside a
// UTF-8 locale.
[[nodiscard]] std::filesystem::path OutputPath(const std::filesystem::path& dir,
                                               std::string_view utf8_name);

}  // namespace sysid

#endif  // SYSID_KIT_TEXT_H_
