/*
 * Checks StrFormat character by character against the C library's snprintf, and the encoding
 * functions against bytes written out by hand. CFormatted supplies the reference text and
 * FloatingValues the numbers, which one test runs through a long list of formats. The encoding
 * tests steer the result with environment variables, set through ScopedEnv objects that live for
 * one case or one test. Tests that change the program's locale keep its old name and set it back
 * themselves, because the locale belongs to the whole process.
 */
#include "text.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/temp_dir.h"

namespace sysid {
namespace {

using ::sysid::testing::ScopedEnv;

TEST(StrFormat, KeepsTheCLibrarysConversions) {
  EXPECT_EQ(StrFormat("%lf   ", 0.6), "0.600000   ");
  EXPECT_EQ(StrFormat("%lf", -0.0), "-0.000000");
  EXPECT_EQ(StrFormat("%3d ", -1), " -1 ");
  EXPECT_EQ(StrFormat("%10.6f|%s", 1.0 / 3, "x"), "  0.333333|x");
  EXPECT_EQ(StrFormat("%s", ""), "");
  EXPECT_EQ(StrFormat("%s", std::string(5000, 'a').c_str()).size(), 5000u);
  // Either side of the length that the first pass holds.
  for (const std::size_t length : {254u, 255u, 256u, 257u}) {
    // With 254 letters the five characters of "0.500" start at offset 254 and run across offset
    // 256, so the second check puts a number, not just text, over the boundary.
    const std::string text(length, 'b');
    EXPECT_EQ(StrFormat("%s", text.c_str()), text);
    EXPECT_EQ(StrFormat("%s%.3f", text.c_str(), 0.5), text + "0.500");
  }
}

// What the C library's snprintf writes for `format` and `values`.
template <typename... T>
std::string CFormatted(const char* format, T... values) {
  // snprintf returns the length the full text would have, even when it stored less, so a result
  // must stay below 8192 characters or the string would be read from beyond the buffer. The
  // longest one asked for here is "%5000d|" with 5001.
  char buffer[8192];
  const int length = std::snprintf(buffer, sizeof buffer, format, values...);
  // A negative length is snprintf's error return; it becomes an empty string.
  return std::string(buffer, static_cast<std::size_t>(std::max(length, 0)));
}

// The values of the floating conversions: random doubles over many magnitudes and
// both signs, exact binary halves at every digit the formats keep (which round
// to even), decimal halves that binary holds just above or below, the largest
// and smallest doubles, signed zeros, infinities and NaNs.
std::vector<double> FloatingValues() {
  // Among the exact halves, 2.5 gives "2" under "%.0f" and 0.375 gives "0.38" under "%.2f": the
  // even neighbour wins, below or above.
  std::vector<double> values = {0.0, -0.0, 0.5, 1.5, 2.5, -2.5, 0.125, 0.375, 1e-7, 5e-7, 4.9999995e-7,
                                0.0000005, 0.0000015, 2.0000005, 1e15 + 0.5, 9007199254740993.0,
                                std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::denorm_min(), 1e300, -123456789.987654321,
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN(),
                                -std::numeric_limits<double>::quiet_NaN()};
  for (int digits = 0; digits <= 13; ++digits) {
    // k + 1/2 units of the last kept digit, in binary exactly where 2^-digits-1 is a unit
    for (int k = 0; k < 40; ++k) {
      // An odd multiple of 2^-(digits+1) has exactly digits+1 decimals, the last a 5, so it is a
      // true tie. For digits = 2 and k = 0 this is 0.125, which "%.2f" rounds to 0.12.
      values.push_back(std::ldexp(2.0 * k + 1.0, -(digits + 1)));
      // For digits = 2 and k = 1 this is 0.015, which binary can only approximate, so the side on
      // which the double lies decides the rounding, not the even rule.
      values.push_back((k + 0.5) * std::pow(10.0, -digits));
      values.push_back(-(k + 0.5) * std::pow(10.0, -digits));
    }
  }
  // The fixed seed makes a failure repeat on the next run.
  std::mt19937_64 random(20261230);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  for (int exponent = -25; exponent <= 25; ++exponent) {
    for (int i = 0; i < 200; ++i) values.push_back(mantissa(random) * std::pow(10.0, exponent));
  }
  // Any bit pattern of a finite double.
  for (int i = 0; i < 5000; ++i) {
    // Copying the bytes reinterprets the pattern without breaking the aliasing rules. An exponent
    // field of all ones, about 1 pattern in 2048, is infinity or NaN and is dropped below; the
    // fixed list already has those.
    const std::uint64_t bits = random();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    if (std::isfinite(value)) values.push_back(value);
  }
  return values;
}

TEST(StrFormat, FloatingConversionsGiveTheCLibrarysCharacters) {
  // The programs' own formats, then every flag and a precision of 0 .. 64.
  std::vector<std::string> formats = {"%lf", "%f", "%10.6f", "%12.6f", " %6.12f  ", "%3.12f   ", "%9.6f",
                                      "%.3lf", "%.6f", "%.12f", "%.1f %%", "%.0f", "%7.3f", " %12.3f",
                                      " %9.5f (%8.5f)", "%-12.4f|", "%+.3f", "% .3f", "%012.4f", "%-012.4f",
                                      "%+08.2f", "% 08.2f", "%.f", "%5.f", "%.64f", "%g", "%lg  ", "%-9g|", "%8g", "%+g",
                                      "%012g", "%.0g", "%.1g", "%.17g", "%.64g"};
  for (int precision = 0; precision <= 20; ++precision) {
    formats.push_back("%." + std::to_string(precision) + "f");
    formats.push_back("%." + std::to_string(precision) + "g");
  }
  for (const double value : FloatingValues()) {
    for (const std::string& format : formats) {
      // The value is passed twice because " %9.5f (%8.5f)" reads two; printf ignores surplus
      // arguments, so the other formats are unaffected. ASSERT stops at the first mismatch instead
      // of reporting thousands.
      ASSERT_EQ(StrFormat(format.c_str(), value, value), CFormatted(format.c_str(), value, value))
          << "format \"" << format << "\", value " << std::hexfloat << value;
    }
  }
}

TEST(StrFormat, IntegersTextsAndOtherConversionsGiveTheCLibrarysCharacters) {
  const std::vector<std::string> integer_formats = {"%d", "%3d ", " %4d", "%8d", "%-6d|", "%+d", "% d",
                                                    "%05d", "%-05d|", "%+05d", "%i", "nb=%d\n\n"};
  // The smallest int is included because its magnitude does not fit in an int, so digits cannot be
  // had by simply negating it.
  for (const int value : {0, 1, -1, 7, -42, 12345, -123456, std::numeric_limits<int>::max(),
                          std::numeric_limits<int>::min()}) {
    for (const std::string& format : integer_formats) {
      ASSERT_EQ(StrFormat(format.c_str(), value), CFormatted(format.c_str(), value))
          << "format \"" << format << "\", value " << value;
    }
  }
  const std::vector<std::string> text_formats = {"%s", "%12s|", "%-8s|", " %22s", "%s%%"};
  // Width counts bytes, not characters: "误差" is six bytes in UTF-8, so "%12s|" puts six blanks
  // before it. The cast gives the null pointer the same type as the other elements, without which
  // the list's type could not be deduced.
  for (const char* text : {"", "x", "误差", "a longer text than any field", static_cast<const char*>(nullptr)}) {
    for (const std::string& format : text_formats) {
      ASSERT_EQ(StrFormat(format.c_str(), text), CFormatted(format.c_str(), text)) << format;
    }
  }
  // Conversions that only the C library formats, alone and after direct ones.
  EXPECT_EQ(StrFormat("%e|%#g|%G", 2.5, 1.0, 1e-10), "2.500000e+00|1.00000|1E-10");
  // "%.*s" takes its precision 2 from the arguments and keeps "ab", "%.3d" fills 7 up to 007, and
  // "%5.2s" cuts "xyz" to "xy" before padding it to five columns.
  EXPECT_EQ(StrFormat("%lf %.*s %lld %zu %c %#.0f %.3d %5.2s", 0.5, 2, "abc", -3LL, std::size_t{4}, 'x',
                      3.0, 7, "xyz"),
            "0.500000 ab -3 4 x 3. 007    xy");
  // One digit more than the largest precision in the floating test's list.
  EXPECT_EQ(StrFormat("%.65f", 0.1), CFormatted("%.65f", 0.1));
  EXPECT_EQ(StrFormat("%5000d|", 1), CFormatted("%5000d|", 1));
}

TEST(StrFormat, AppendsToTheTextItIsGiven) {
  std::string text = "a=";
  StrAppendFormat(text, "%10.6f  ", 0.25);
  StrAppendFormat(text, "%.17g", 0.1);
  EXPECT_EQ(text, "a=  0.250000  0.10000000000000001");
}

TEST(StrFormat, WritesTheDecimalPointOfTheProgramsLocale) {
  // Copied into a string because a later setlocale call may overwrite the text behind the returned
  // pointer.
  const std::string before = setlocale(LC_NUMERIC, nullptr);
  if (setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no locale with a decimal comma";
  const std::string formatted = StrFormat("%lf|%d", 0.5, 3);
  const std::string expected = CFormatted("%lf|", 0.5) + "3";
  // Set back before the expectations, once both texts have been made under the same locale.
  setlocale(LC_NUMERIC, before.c_str());
  EXPECT_EQ(formatted, expected);
  // Without this check both sides could agree on a point and the test would show nothing about the
  // comma.
  EXPECT_EQ(expected, "0,500000|3");
}

TEST(Encoding, SettingOrElseTheLocaleSelectsTheOutputBytes) {
  const std::string text = "误差:";
  const std::string gbk = "\xCE\xF3\xB2\xEE:";
  struct Case {
    const char* setting;  // SYSID_ENCODING; nullptr: unset
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    std::string expected;
  } cases[] = {
      {nullptr, nullptr, nullptr, "C.UTF-8", text},
      {nullptr, nullptr, nullptr, "C", gbk},
      {nullptr, nullptr, nullptr, "POSIX", gbk},
      {nullptr, nullptr, nullptr, nullptr, gbk},
      // LC_ALL before LC_CTYPE before LANG; an empty one does not count.
      {nullptr, "C", nullptr, "C.UTF-8", gbk},
      {nullptr, nullptr, "C.UTF-8", "C", text},
      {nullptr, nullptr, "C", "C.UTF-8", gbk},
      {nullptr, "", "", "C.UTF-8", text},
      // Locales that are not installed count by the character set they name.
      {nullptr, nullptr, nullptr, "xx_YY.utf8", text},
      {nullptr, "xx_YY.UTF-8@euro", nullptr, "C", text},
      {nullptr, nullptr, nullptr, "xx_YY.GB18030", gbk},
      {nullptr, nullptr, nullptr, "xx_YY", gbk},
      // SYSID_ENCODING overrides the locale.
      {"GBK", nullptr, nullptr, "C.UTF-8", gbk},
      {"UTF-8", "C", nullptr, "C", text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "SYSID_ENCODING=" << (c.setting ? c.setting : "(unset)")
                                      << " LC_ALL=" << (c.lc_all ? c.lc_all : "(unset)")
                                      << " LC_CTYPE=" << (c.lc_ctype ? c.lc_ctype : "(unset)")
                                      << " LANG=" << (c.lang ? c.lang : "(unset)"));
    // Each of the four variables is set or unset in every case, so the environment the tests are
    // started in cannot decide a result.
    ScopedEnv setting("SYSID_ENCODING", c.setting);
    ScopedEnv lc_all("LC_ALL", c.lc_all);
    ScopedEnv lc_ctype("LC_CTYPE", c.lc_ctype);
    ScopedEnv lang("LANG", c.lang);
    EXPECT_EQ(ToOutputText(text), c.expected);
    // ASCII has the same bytes in GBK and UTF-8, so this holds for each row.
    EXPECT_EQ(ToOutputText("plain ASCII"), "plain ASCII");
  }
}

TEST(Encoding, FollowsTheLocaleTheEnvironmentNamesNotTheProgramsOwn) {
  // A QApplication sets the program's locale, and switches a non-UTF-8 one
  // to UTF-8; the output still follows what the user chose.
  ScopedEnv setting("SYSID_ENCODING", nullptr);
  ScopedEnv lc_all("LC_ALL", nullptr);
  ScopedEnv lc_ctype("LC_CTYPE", nullptr);
  ScopedEnv lang("LANG", "C");
  const std::string before = setlocale(LC_CTYPE, nullptr);
  // From here the two disagree: the program's locale is UTF-8 while the environment says C. An
  // answer taken from setlocale would be kUtf8.
  ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  EXPECT_FALSE(LocaleIsUtf8());
  EXPECT_EQ(EncodingFromEnvironment(), Encoding::kGbk);
  setlocale(LC_CTYPE, before.c_str());
}

TEST(Encoding, UnknownSettingIsAClearError) {
  // The names are matched with their case and hyphen. An empty setting is an error too, unlike an
  // empty LC_ALL, which is passed over.
  for (const char* bad : {"utf8", "gbk", "", "latin1"}) {
    SCOPED_TRACE(bad);
    ScopedEnv env("SYSID_ENCODING", bad);
    try {
      (void)EncodingFromEnvironment();
      // Reached only when nothing was thrown; it records the failure and lets the loop go on to
      // the other settings.
      ADD_FAILURE() << "accepted";
    } catch (const EncodingError& e) {
      EXPECT_NE(std::string(e.what()).find("SYSID_ENCODING=" + std::string(bad) + " is not"),
                std::string::npos);
      EXPECT_NE(std::string(e.what()).find("GBK or UTF-8"), std::string::npos);
    }
  }
}

TEST(DecodeText, TurnsEitherEncodingIntoUtf8) {
  // "a\xFF" and "b" are separate literals because b is a hex digit and would be read into the
  // escape. Only the bad byte becomes U+FFFD, EF BF BD in UTF-8; the letters around it stay.
  const struct {
    std::string text;
    Encoding encoding;
    std::string utf8;
  } cases[] = {
      {"\xCE\xF3\xB2\xEE:", Encoding::kGbk, "误差:"},       // Dumarel's "误差:" in GBK
      {"a\xFF" "b", Encoding::kGbk, "a\xEF\xBF\xBD" "b"},    // no GBK character starts with 0xFF
      {"误差:", Encoding::kUtf8, "误差:"},
      {"a\xC3", Encoding::kUtf8, "a\xEF\xBF\xBD"},           // a sequence cut short
      {"", Encoding::kGbk, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DecodeText(c.text, c.encoding), c.utf8);
  }
}

TEST(Encoding, ResultFileNameInGbk) {
  ScopedEnv env("SYSID_ENCODING", "GBK");
  // Only the name is converted: four characters become eight GBK bytes, while the directory and
  // ".txt" stay as they are.
  EXPECT_EQ(OutputPath("/d", "递推结果.txt"),
            std::filesystem::path("/d/\xB5\xDD\xCD\xC6\xBD\xE1\xB9\xFB.txt"));
}

}  // namespace
}  // namespace sysid
