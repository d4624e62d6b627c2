#include "text.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

namespace sysid {

namespace {

// One conversion of a format, "%[flags][width][.precision][length]conversion".
struct Conversion {
  bool left = false;   // '-'
  bool plus = false;   // '+'
  bool space = false;  // ' '
  bool zero = false;   // '0'
  int width = 0;
  int precision = -1;  // none given
  char kind = 0;
};

// Widths and precisions beyond these go to the C library.
constexpr int kLargestWidth = 4096;
constexpr int kLargestPrecision = 64;

// Reads the conversion after a '%' at `*p` and moves `*p` past it. False for
// one that only the C library formats: '#' or '\'' flags, '*', a length
// other than "l" before 'f' or 'g', a precision of 'd' or 's', "%0s", or a
// conversion other than 'f', 'g', 'd', 'i', 's' and '%'.
bool ReadConversion(const char** p, Conversion* c) {
  const char* const begin = *p;
  const char* at = begin;
  for (;; ++at) {
    if (*at == '-') c->left = true;
    else if (*at == '+') c->plus = true;
    else if (*at == ' ') c->space = true;
    else if (*at == '0') c->zero = true;
    else break;
  }
  for (; *at >= '0' && *at <= '9'; ++at) {
    c->width = c->width * 10 + (*at - '0');
    if (c->width > kLargestWidth) return false;
  }
  if (*at == '.') {
    c->precision = 0;
    for (++at; *at >= '0' && *at <= '9'; ++at) {
      c->precision = c->precision * 10 + (*at - '0');
      if (c->precision > kLargestPrecision) return false;
    }
  }
  const bool long_length = *at == 'l';
  if (long_length) ++at;
  c->kind = *at;
  *p = at + 1;
  switch (c->kind) {
    case 'f':
    case 'g':
      return true;
    case 'd':
    case 'i':
      return !long_length && c->precision < 0;
    case 's':
      return !long_length && c->precision < 0 && !c->zero;
    case '%':
      return at == begin;  // "%%" alone
    default:
      return false;
  }
}

// Appends `body` after `sign` (either may be empty) in the field of `c`:
// spaces before it, or after it for '-', or zeros between sign and body for
// '0' where `zero_pads`.
void AppendField(std::string& out, const Conversion& c, std::string_view sign,
                 std::string_view body, bool zero_pads) {
  const std::size_t length = sign.size() + body.size();
  const std::size_t fill = static_cast<std::size_t>(c.width) > length ? c.width - length : 0;
  if (c.left) {
    out += sign;
    out += body;
    out.append(fill, ' ');
  } else if (c.zero && zero_pads) {
    out += sign;
    out.append(fill, '0');
    out += body;
  } else {
    out.append(fill, ' ');
    out += sign;
    out += body;
  }
}

std::string_view SignOf(bool negative, const Conversion& c) {
  if (negative) return "-";
  if (c.plus) return "+";
  if (c.space) return " ";
  return "";
}

constexpr std::uint64_t kPowersOfTen[] = {
    1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull, 10000000ull, 100000000ull,
    1000000000ull, 10000000000ull, 100000000000ull, 1000000000000ull, 10000000000000ull,
    100000000000000ull, 1000000000000000ull, 10000000000000000ull, 100000000000000000ull,
    1000000000000000000ull};
constexpr int kExactDecimals = static_cast<int>(std::size(kPowersOfTen)) - 1;

// `magnitude` (finite, not negative) times 10^decimals, its exact binary value
// m 2^e rounded half to even to a whole number in 128-bit integers. False for
// a negative `decimals` or one above 18, a result that takes more than 64
// bits, or an exponent outside the range of the programs' numbers (|value|
// from about 2^-64 to 2^52).
bool ExactScaled(double magnitude, int decimals, std::uint64_t* scaled_value) {
  if (decimals < 0 || decimals > kExactDecimals) return false;
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const int biased_exponent = static_cast<int>(bits >> 52);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased_exponent == 0 && fraction == 0) {
    *scaled_value = 0;
    return true;
  }
  if (biased_exponent == 0) return false;  // subnormal
  __extension__ typedef unsigned __int128 Wide;
  const std::uint64_t m = fraction | (std::uint64_t{1} << 52);
  const int shift = 1075 - biased_exponent;  // magnitude = m 2^-shift
  if (shift <= 0 || shift > 116) return false;
  const Wide scaled = static_cast<Wide>(m) * kPowersOfTen[decimals];  // below 2^113
  Wide rounded = scaled >> shift;
  const Wide rest = scaled & ((Wide{1} << shift) - 1);
  const Wide half = Wide{1} << (shift - 1);
  if (rest > half || (rest == half && (rounded & 1) != 0)) ++rounded;
  if ((rounded >> 64) != 0) return false;
  *scaled_value = static_cast<std::uint64_t>(rounded);
  return true;
}

// The number scaled / 10^decimals in fixed notation into `first` (room for 48
// characters): its digits with the point before the last `decimals` of them
// and zeros up to one before the point. Returns the end.
char* FixedDigits(char* first, std::uint64_t scaled, int decimals) {
  char digits[24];
  const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, scaled);
  const std::ptrdiff_t count = result.ptr - digits;
  const std::ptrdiff_t whole = count > decimals ? count - decimals : 0;
  char* at = first;
  if (whole == 0) {
    *at++ = '0';
  } else {
    at = std::copy(digits, digits + whole, at);
  }
  if (decimals > 0) {
    *at++ = '.';
    at = std::fill_n(at, decimals - (count - whole), '0');
    at = std::copy(digits + whole, result.ptr, at);
  }
  return at;
}

// "%.Pf" of `magnitude` exactly, or nullptr, nothing written (see ExactScaled).
char* ExactFixed(char* first, double magnitude, int precision) {
  std::uint64_t scaled = 0;
  if (!ExactScaled(magnitude, precision, &scaled)) return nullptr;
  return FixedDigits(first, scaled, precision);
}

// "%.Pg" of `magnitude` exactly where its exponent X after rounding to P
// digits has P > X >= -4, the fixed form with P - 1 - X decimals, trailing
// zeros and a bare point removed; else nullptr, nothing written.
char* ExactGeneral(char* first, double magnitude, int precision) {
  if (precision == 0) precision = 1;  // "%.0g" keeps one digit
  if (precision > kExactDecimals) return nullptr;
  std::uint64_t scaled = 0;
  int exponent = 0;
  if (magnitude != 0.0) {
    // The exponent estimated from the binary one, floor(e2 log10 2), at most
    // one below the decimal one; then moved by one while the rounded digits
    // are not P: rounding up may carry into a new digit.
    const int binary_exponent = static_cast<int>(std::bit_cast<std::uint64_t>(magnitude) >> 52) - 1023;
    exponent = (binary_exponent * 78913) >> 18;
    for (int tries = 0;; ++tries) {
      if (tries == 3 || !ExactScaled(magnitude, precision - 1 - exponent, &scaled)) return nullptr;
      if (scaled >= kPowersOfTen[precision]) {
        ++exponent;
      } else if (scaled < kPowersOfTen[precision - 1]) {
        --exponent;
      } else {
        break;
      }
    }
  }
  if (exponent < -4 || exponent >= precision) return nullptr;
  const int decimals = precision - 1 - exponent;
  char* end = FixedDigits(first, scaled, decimals);
  if (decimals > 0) {
    while (end[-1] == '0') --end;
    if (end[-1] == '.') --end;
  }
  return end;
}

// "%f" and "%g" as the C library writes them: the exact binary value rounded
// to the precision, half to even (std::to_chars rounds so too, and its
// general form is "%g"'s), "inf" and "nan" with the sign bit's sign and never
// zero-padded.
void AppendFloating(std::string& out, const Conversion& c, double value) {
  const std::string_view sign = SignOf(std::signbit(value), c);
  if (std::isnan(value) || std::isinf(value)) {
    AppendField(out, c, sign, std::isnan(value) ? "nan" : "inf", false);
    return;
  }
  // The largest double has 309 digits before the point.
  char digits[310 + 1 + kLargestPrecision];
  const bool fixed = c.kind == 'f';
  int precision = c.precision < 0 ? 6 : c.precision;
  const double magnitude = std::fabs(value);
  char* end = fixed ? ExactFixed(digits, magnitude, precision) : ExactGeneral(digits, magnitude, precision);
  if (end == nullptr) {
    if (!fixed && precision == 0) precision = 1;
    end = std::to_chars(digits, digits + sizeof digits, magnitude,
                        fixed ? std::chars_format::fixed : std::chars_format::general, precision)
              .ptr;
  }
  AppendField(out, c, sign, std::string_view(digits, static_cast<std::size_t>(end - digits)), true);
}

void AppendInteger(std::string& out, const Conversion& c, int value) {
  char digits[16];
  const unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, magnitude);
  AppendField(out, c, SignOf(value < 0, c), std::string_view(digits, result.ptr - digits), !c.left);
}

// Whether the decimal point of the program's locale is '.', as the floating
// conversions above write it.
bool DecimalPointIsFullStop() {
  const char* point = nl_langinfo(RADIXCHAR);
  return point[0] == '.' && point[1] == '\0';
}

// Appends the formatted text to `out`: the conversions the programs use ('f',
// 'g', 'd', 's' with flags and widths) directly, any other format whole by the C
// library's vsnprintf, which both give the same characters.
void AppendFormat(std::string& out, const char* format, va_list args) {
  va_list again;
  va_copy(again, args);
  const std::size_t start = out.size();
  bool direct = true;
  bool point_checked = false;
  for (const char* p = format; *p != '\0' && direct;) {
    const char* percent = std::strchr(p, '%');
    if (percent == nullptr) {
      out.append(p);
      break;
    }
    out.append(p, percent);
    p = percent + 1;
    Conversion c;
    if (!ReadConversion(&p, &c)) {
      direct = false;
      break;
    }
    switch (c.kind) {
      case 'f':
      case 'g':
        if (!point_checked) {
          point_checked = true;
          if (!DecimalPointIsFullStop()) {
            direct = false;
            break;
          }
        }
        AppendFloating(out, c, va_arg(args, double));
        break;
      case 'd':
      case 'i':
        AppendInteger(out, c, va_arg(args, int));
        break;
      case 's': {
        const char* text = va_arg(args, const char*);
        AppendField(out, c, "", text != nullptr ? text : "(null)", false);  // as the C library
        break;
      }
      case '%':
        out += '%';
        break;
    }
  }
  if (!direct) {
    // One pass into a buffer on the stack; only a longer text is formatted a
    // second time, into the string itself.
    out.resize(start);
    char buffer[256];
    va_list twice;
    va_copy(twice, again);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, again);
    if (length > 0 && static_cast<std::size_t>(length) < sizeof buffer) {
      out.append(buffer, static_cast<std::size_t>(length));
    } else if (length > 0) {
      out.resize(start + static_cast<std::size_t>(length));
      std::vsnprintf(out.data() + start, static_cast<std::size_t>(length) + 1, format, twice);
    }
    va_end(twice);
  }
  va_end(again);
}

}  // namespace

std::string StrFormat(const char* format, ...) {
  std::string text;
  va_list args;
  va_start(args, format);
  AppendFormat(text, format, args);
  va_end(args);
  return text;
}

void StrAppendFormat(std::string& out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  AppendFormat(out, format, args);
  va_end(args);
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
