// File: json_text.h
//
// JSON strings as the suite's programs write them: quoted, the quote, the
// backslash and the control characters escaped, everything else as UTF-8,
// and a byte that begins no well-formed UTF-8 sequence as U+FFFD (the text
// that QJsonDocument writes for the same string).

#ifndef SYSID_KIT_JSON_TEXT_H_
#define SYSID_KIT_JSON_TEXT_H_

#include <string>
#include <string_view>

namespace sysid {

// Appends `text` to `json` as a JSON string.
void AppendJsonString(std::string& json, std::string_view text);

// `text` as a JSON string.
[[nodiscard]] std::string JsonString(std::string_view text);

}  // namespace sysid

#endif  // SYSID_KIT_JSON_TEXT_H_
