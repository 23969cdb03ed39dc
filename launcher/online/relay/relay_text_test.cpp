/*
 * Checks the line reader against a table of texts and prefixes, and the widening of bytes on both
 * sides of the sign bit.
 */
#include "launcher/online/relay/relay_text.h"

#include <gtest/gtest.h>

namespace {

struct LineCase {
  std::string text;
  std::string prefix;
  std::string value;
};

// An expected "" covers two outcomes that LineValue doesn't tell apart: no line has the prefix, or
// the line ends right after it, as with "role: \n".
TEST(LineValue, FirstLineWithThePrefix) {
  const LineCase cases[] = {
      {"token: abc\nusername: neo\n", "token: ", "abc"},
      {"token: abc\nusername: neo\n", "username: ", "neo"},
      {"token: abc\r\nusername: neo\r\n", "token: ", "abc\r"},  // the carriage return stays
      {"username: first\nusername: second\n", "username: ", "first"},
      {"xtoken: no\ntoken: yes", "token: ", "yes"},  // a line must begin with it; no final line feed
      {"Token: no\n", "token: ", ""},                // case-sensitive
      {"token: abc\n", "role: ", ""},
      {"role: \n", "role: ", ""},
      {"first line\nsecond\n", "", "first line"},
      {"", "", ""},
      {"", "token: ", ""},
      {"\n\nrole: owner", "role: ", "owner"},
      {"username=kai\nrole=owner\n", "role=", "owner"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.text + " | " + c.prefix);
    EXPECT_EQ(LineValue(c.text, c.prefix), c.value);
  }
}

TEST(WidenAscii, OneCharacterPerByteSignExtended) {
  EXPECT_EQ(WidenAscii("POST /a?b=1"), L"POST /a?b=1");
  // 0x7f has a clear sign bit and keeps its value; 0x80 and 0xff are negative as signed char, so
  // their upper byte fills with ones.
  EXPECT_EQ(WidenAscii(std::string("\x7f\x80\xff", 3)), std::wstring(L"\x7f\xff80\xffff"));
  EXPECT_EQ(WidenAscii(""), L"");
}

}  // namespace
