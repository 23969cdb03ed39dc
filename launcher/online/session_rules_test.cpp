/*
 * Checks the session rules at their edges: the position of the line feed in the stored text, the
 * length and byte range of a token, and the characters a username may hold or end with.
 */
#include "launcher/online/session_rules.h"

#include <gtest/gtest.h>

namespace {

// Exactly the accepted length, so a case fails only through what it adds or cuts off.
const std::string kToken(64, 'T');

// In the last three cases the line feed is at byte 64, where it belongs, so the refusal comes from
// the token's final byte: a blank, a carriage return or 0x80.
TEST(SessionRules, AcceptanceOfTheProtectedText) {
  struct Case {
    std::string text;
    bool accepted;
    std::string email;
  } cases[] = {
      {kToken + "\nkai@example.com", true, "kai@example.com"},
      {kToken + "\n", true, ""},  // an empty e-mail
      {kToken + "\nkai@example.com\n", true, "kai@example.com\n"},  // the rest is the e-mail
      {kToken, false, ""},        // no line feed
      {kToken + "x", false, ""},
      {kToken.substr(0, 63) + "\nkai@example.com", false, ""},  // the line feed at 63
      {kToken + "x\nkai@example.com", false, ""},               // at 65
      {"", false, ""},
      // A token that couldn't go into a header is refused.
      {std::string(63, 'T') + " \nkai@example.com", false, ""},
      {std::string(63, 'T') + "\r\nkai@example.com", false, ""},
      {std::string(63, 'T') + "\x80\n", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<SessionText> s = AcceptSessionText(c.text);
    ASSERT_EQ(s.has_value(), c.accepted);
    if (s) {
      // The token must be the first 64 bytes of the text, so the table lists only the e-mail.
      EXPECT_EQ(s->token, c.text.substr(0, 64));
      EXPECT_EQ(s->email, c.email);
    }
  }
  EXPECT_EQ(MakeSessionText(kToken, "kai@example.com"), kToken + "\nkai@example.com");
}

TEST(SessionRules, SafeTokensAndUsernames) {
  // "!" is byte 33 and "~" is 126, the two ends of the range; 0x7f below is the first byte past
  // it.
  EXPECT_TRUE(IsSafeToken(std::string(64, '!')));
  EXPECT_TRUE(IsSafeToken(std::string(64, '~')));
  EXPECT_FALSE(IsSafeToken(std::string(63, 'a')));
  EXPECT_FALSE(IsSafeToken(std::string(65, 'a')));
  EXPECT_FALSE(IsSafeToken(std::string(63, 'a') + "\x7f"));
  for (const char* yes : {"kaidoe", "Kai Doe", "kai.doe", "k", "kai-doe_99", "K\xC3\xA4the"}) {
    EXPECT_TRUE(IsSafeUsername(yes)) << yes;
  }
  // ".." fails on its last character, and the escape sequence on its first byte, 0x1b.
  for (const char* no : {"", "kai\\doe", "kai\"doe", "kai/doe", "kai:doe", "kai*", "kai?", "<kai", "kai>",
                         "k|ai", "kai.", "kai ", "kai\tdoe", "kai\ndoe", "kai\x7f", "..", "\x1b[31m"}) {
    EXPECT_FALSE(IsSafeUsername(no)) << no;
  }
}

}  // namespace
