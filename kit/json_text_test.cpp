#include "json_text.h"

#include <gtest/gtest.h>

namespace sysid {
namespace {

TEST(JsonText, EscapesWhatJsonMustAndKeepsWellFormedUtf8) {
  struct Case {
    const char* text;
    const char* json;
  } cases[] = {
      {"", R"("")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\b\f\n\r\t\x01\x1f", R"("\b\f\n\r\t\u0001\u001f")"},
      {"\xe6\xa8\xa1 \xf0\x9f\x98\x80", "\"\xe6\xa8\xa1 \xf0\x9f\x98\x80\""},
      // A stray continuation byte, an overlong form, a surrogate, a code point
      // beyond U+10FFFF and a cut sequence each stand as U+FFFD, byte by byte.
      {"a\x80" "b", "\"a\xef\xbf\xbd" "b\""},
      {"\xc0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\""},
      {"\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
      {"\xf4\x90\x80\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
      {"\xe6\xa8", "\"\xef\xbf\xbd\xef\xbf\xbd\""},
  };
  for (const Case& c : cases) EXPECT_EQ(JsonString(c.text), c.json) << c.text;
}

}  // namespace
}  // namespace sysid
