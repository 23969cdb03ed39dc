#include "launcher/online/account_forms.h"

#include <gtest/gtest.h>

namespace {

TEST(AccountForms, NormalizeEmail) {
  EXPECT_EQ(NormalizeEmail("  \t Kai.Doe@Example.COM\t "), "kai.doe@example.com");
  EXPECT_EQ(NormalizeEmail("   "), "");
  EXPECT_EQ(NormalizeEmail("\t\t"), "");
  EXPECT_EQ(NormalizeEmail("A b"), "a b");  // inside blanks stay
  EXPECT_EQ(NormalizeEmail("\xC3\x89@x.io"), "\xC3\x89@x.io");  // only ASCII letters change
}

TEST(AccountForms, IsValidEmail) {
  const std::string local(242, 'a');  // 242 + "@example.com" (12) = 254 bytes
  struct Case {
    std::string text;
    bool valid;
  } cases[] = {
      {"kai@example.com", true},
      {"  KAI@Example.com ", true},  // judged after normalising
      {"a@b.c", true},
      {"a@b.c.d", true},
      {local + "@example.com", true},    // 254 bytes
      {local + "a@example.com", false},  // 255 bytes
      {"", false},
      {"   ", false},
      {"@example.com", false},
      {"kai@@example.com", false},
      {"kai@ex@ample.com", false},
      {"kai@.com", false},      // the only dot right after the at sign
      {"kai@example.", false},  // ends in a dot
      {"kai@example", false},   // no dot
      {"k.ai@example", false},  // the last dot before the at sign
      {"kai doe@example.com", false},
      {"kai@ex\x7f" "ample.com", false},
      {"kai@ex\xC3\xA9mple.com", false},  // a byte above 126
      {"kai@example.com\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsValidEmail(c.text), c.valid);
  }
}

TEST(AccountForms, IsValidUsername) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"kaidoe", true},          {"Kai_Doe_99", true},       {"k12345678901234", true},  // 15
      {"kaido", false},          {"k123456789012345", false},                             // 5 and 16
      {"1kaidoe", false},        {"_kaidoe", false},         {"kai doe", false},
      {"kai-doe", false},        {"kaid\xC3\xB6" "e", false},   {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsValidUsername(c.text), c.valid);
  }
}

TEST(AccountForms, PasswordRules) {
  struct Case {
    const char* text;
    bool long_enough, capital, digit_or_symbol;
  } cases[] = {
      {"abcdef", true, false, false},    // six letters, no capital
      {"abc de", true, false, false},    // a blank is no symbol
      {"Abcde1", true, true, true},
      {"Abcd!", false, true, true},
      {"ABCDEFG", true, true, false},
      {"abcdef\xC3\xA9", true, false, false},  // bytes above 126 count for nothing
      {"~~~~~~", true, false, true},
      {"", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(PasswordLongEnough(c.text), c.long_enough);
    EXPECT_EQ(PasswordHasCapital(c.text), c.capital);
    EXPECT_EQ(PasswordHasDigitOrSymbol(c.text), c.digit_or_symbol);
  }
}

}  // namespace
