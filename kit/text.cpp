#include "text.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace sysid {

std::string StrFormat(const char* format, ...) {
  // One pass into a buffer on the stack, which holds every number the
  // programs format; only a longer text is formatted a second time, into the
  // string itself.
  char buffer[256];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  std::string text;
  if (length > 0 && static_cast<std::size_t>(length) < sizeof buffer) {
    text.assign(buffer, static_cast<std::size_t>(length));
  } else if (length > 0) {
    text.resize(static_cast<std::size_t>(length));
    std::vsnprintf(text.data(), text.size() + 1, format, again);
  }
  va_end(again);
  return text;
}

namespace {

// "UTF-8", "utf8", "UTF_8" and the like.
bool NamesUtf8(std::string_view charset) {
  std::string letters;
  for (char c : charset) {
    if (c != '-' && c != '_') letters += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return letters == "utf8";
}

// The character set in a locale name language_TERRITORY.charset@modifier.
std::string_view CharsetOfName(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return {};
  const std::string_view rest = name.substr(dot + 1);
  return rest.substr(0, rest.find('@'));
}

}  // namespace

bool LocaleIsUtf8() {
  // The locale the environment names, made apart from the program's own
  // (which a QApplication may have changed), so the answer is the same in
  // every program of the suite.
  if (const locale_t named = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr))) {
    const bool utf8 = NamesUtf8(nl_langinfo_l(CODESET, named));
    freelocale(named);
    return utf8;
  }
  // A locale that is not installed here: the character set its name gives.
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* name = std::getenv(variable);
    if (name != nullptr && *name != '\0') return NamesUtf8(CharsetOfName(name));
  }
  return false;
}

Encoding EncodingFromEnvironment() {
  const char* value = std::getenv("SYSID_ENCODING");
  if (value == nullptr) return LocaleIsUtf8() ? Encoding::kUtf8 : Encoding::kGbk;
  const std::string_view setting(value);
  if (setting == "GBK") return Encoding::kGbk;
  if (setting == "UTF-8") return Encoding::kUtf8;
  throw EncodingError("SYSID_ENCODING=" + std::string(setting) +
                      " is not an encoding of the suite; use GBK or UTF-8, or leave it unset to follow "
                      "the locale");
}

namespace {

struct IconvCloser {
  void operator()(iconv_t cd) const { iconv_close(cd); }
};
using IconvHandle = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

// A conversion of the C library; a failed iconv_open gives no handle to close.
IconvHandle OpenConversion(const char* to, const char* from) {
  const iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    throw EncodingError(std::string("the C library offers no conversion from ") + from + " to " + to);
  }
  return IconvHandle(cd);
}

constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD

std::string Utf8ToGbk(std::string_view utf8) {
  const IconvHandle cd = OpenConversion("GBK", "UTF-8");
  std::string out(utf8.size() * 2 + 4, '\0');
  char* in_ptr = const_cast<char*>(utf8.data());
  std::size_t in_left = utf8.size();
  char* out_ptr = out.data();
  std::size_t out_left = out.size();
  while (in_left > 0) {
    if (iconv(cd.get(), &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1)) {
      if (errno == E2BIG) {
        const std::size_t used = out.size() - out_left;
        out.resize(out.size() * 2);
        out_ptr = out.data() + used;
        out_left = out.size() - used;
        continue;
      }
      throw EncodingError("text has no GBK form: \"" + std::string(utf8) + "\"");
    }
  }
  out.resize(out.size() - out_left);
  return out;
}

std::string GbkToUtf8(std::string_view gbk) {
  const IconvHandle cd = OpenConversion("UTF-8", "GBK");
  std::string out;
  std::string in(gbk);
  char* in_ptr = in.data();
  std::size_t in_left = in.size();
  // Each GBK byte gives at most three bytes of UTF-8, a replacement included.
  std::string buffer(4 * in.size() + 16, '\0');
  while (in_left > 0) {
    char* out_ptr = buffer.data();
    std::size_t out_left = buffer.size();
    const std::size_t done = iconv(cd.get(), &in_ptr, &in_left, &out_ptr, &out_left);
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
std::string CheckedUtf8(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const std::size_t length = byte < 0x80 ? 1 : (byte >> 5) == 6 ? 2 : (byte >> 4) == 14 ? 3
                               : (byte >> 3) == 30                 ? 4
                                                                   : 0;
    bool valid = length > 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      valid = (static_cast<unsigned char>(text[i + k]) >> 6) == 2;
    }
    if (valid) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      out += kReplacement;
      ++i;
    }
  }
  return out;
}

bool IsAscii(std::string_view text) {
  for (unsigned char c : text) {
    if (c >= 0x80) return false;
  }
  return true;
}

}  // namespace

std::string EncodeText(std::string_view utf8, Encoding encoding) {
  if (encoding == Encoding::kUtf8 || IsAscii(utf8)) return std::string(utf8);
  return Utf8ToGbk(utf8);
}

std::string DecodeText(std::string_view text, Encoding encoding) {
  return encoding == Encoding::kGbk ? GbkToUtf8(text) : CheckedUtf8(text);
}

std::string ToOutputText(std::string_view utf8) {
  return EncodeText(utf8, EncodingFromEnvironment());
}

std::filesystem::path OutputPath(const std::filesystem::path& dir, std::string_view utf8_name) {
  return dir / std::filesystem::path(ToOutputText(utf8_name));
}

}  // namespace sysid
