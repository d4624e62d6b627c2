#include "text.h"

#include <clocale>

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
    const std::string text(length, 'b');
    EXPECT_EQ(StrFormat("%s", text.c_str()), text);
    EXPECT_EQ(StrFormat("%s%.3f", text.c_str(), 0.5), text + "0.500");
  }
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
    ScopedEnv setting("SYSID_ENCODING", c.setting);
    ScopedEnv lc_all("LC_ALL", c.lc_all);
    ScopedEnv lc_ctype("LC_CTYPE", c.lc_ctype);
    ScopedEnv lang("LANG", c.lang);
    EXPECT_EQ(ToOutputText(text), c.expected);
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
  ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  EXPECT_FALSE(LocaleIsUtf8());
  EXPECT_EQ(EncodingFromEnvironment(), Encoding::kGbk);
  setlocale(LC_CTYPE, before.c_str());
}

TEST(Encoding, UnknownSettingIsAClearError) {
  for (const char* bad : {"utf8", "gbk", "", "latin1"}) {
    SCOPED_TRACE(bad);
    ScopedEnv env("SYSID_ENCODING", bad);
    try {
      (void)EncodingFromEnvironment();
      ADD_FAILURE() << "accepted";
    } catch (const EncodingError& e) {
      EXPECT_NE(std::string(e.what()).find("SYSID_ENCODING=" + std::string(bad) + " is not"),
                std::string::npos);
      EXPECT_NE(std::string(e.what()).find("GBK or UTF-8"), std::string::npos);
    }
  }
}

TEST(DecodeText, TurnsEitherEncodingIntoUtf8) {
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
  EXPECT_EQ(OutputPath("/d", "递推结果.txt"),
            std::filesystem::path("/d/\xB5\xDD\xCD\xC6\xBD\xE1\xB9\xFB.txt"));
}

}  // namespace
}  // namespace sysid
