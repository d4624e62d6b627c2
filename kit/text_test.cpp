#include "text.h"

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
}

TEST(Encoding, SettingSelectsTheOutputBytes) {
  const std::string text = "误差:";
  struct Case {
    const char* setting;
    std::string expected;
  } cases[] = {
      {nullptr, "\xCE\xF3\xB2\xEE:"},
      {"GBK", "\xCE\xF3\xB2\xEE:"},
      {"UTF-8", text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "(unset)");
    ScopedEnv env("SYSID_ENCODING", c.setting);
    EXPECT_EQ(ToOutputText(text), c.expected);
    EXPECT_EQ(ToOutputText("plain ASCII"), "plain ASCII");
  }
}

TEST(Encoding, UnknownSettingIsAClearError) {
  for (const char* bad : {"utf8", "gbk", "", "latin1"}) {
    SCOPED_TRACE(bad);
    ScopedEnv env("SYSID_ENCODING", bad);
    try {
      (void)EncodingFromEnvironment();
      ADD_FAILURE() << "accepted";
    } catch (const EncodingError& e) {
      EXPECT_NE(std::string(e.what()).find("GBK"), std::string::npos);
    }
  }
}

TEST(Encoding, ResultFileNameInGbk) {
  ScopedEnv env("SYSID_ENCODING", "GBK");
  EXPECT_EQ(OutputPath("/d", "递推结果.txt"),
            std::filesystem::path("/d/\xB5\xDD\xCD\xC6\xBD\xE1\xB9\xFB.txt"));
}

}  // namespace
}  // namespace sysid
