/*
 * Sets Windows environment variables to a made-up user and PC, then checks how text is stripped of
 * the folders and names they hold. The fixture's variables are in place before each Anonymize
 * test; the tests after it call the replacing and cutting helpers directly and need no
 * environment.
 */
#include "launcher/service/anonymize.h"

#include <gtest/gtest.h>

#include "launcher/shell/test_support/scoped_env.h"

namespace {

class AnonymizeTest : public ::testing::Test {
 protected:
  ScopedEnv home_{L"USERPROFILE", L"C:\\users\\Marta"};
  // Lies inside the USERPROFILE folder, so the order of replacement shows: with the shorter path
  // taken first the result would be <home>\AppData\Local\x.
  ScopedEnv local_{L"LOCALAPPDATA", L"C:\\users\\Marta\\AppData\\Local"};
  ScopedEnv roaming_{L"APPDATA", std::nullopt};
  ScopedEnv user_{L"USERNAME", L"marta"};
  // A two-letter name, expected to stay in the text: "(jo)" comes through unchanged below.
  ScopedEnv user2_{L"USER", L"jo"};
  ScopedEnv pc_{L"COMPUTERNAME", L"DESK7"};
  ScopedEnv host_{L"HOSTNAME", std::nullopt};
  ScopedEnv domain_{L"USERDOMAIN", std::nullopt};
};

TEST_F(AnonymizeTest, FoldersLongestFirstInBothSlashFormsThenNames) {
  EXPECT_EQ(Anonymize("saves in c:/Users/MARTA/Saves/Game and C:\\Users\\Marta\\AppData\\Local\\x", {}),
            "saves in <home>/Saves/Game and <local app data>\\x");
  // The folder's own match ends before the second vosk12, so the file name \vosk12.log survives.
  EXPECT_EQ(Anonymize("D:\\Games\\vosk12\\vosk12.log on desk7 by Marta (jo)", L"D:\\Games\\vosk12"),
            "<game folder>\\vosk12.log on <pc> by <user> (jo)");
  EXPECT_EQ(Anonymize("nothing to see\r\n", {}), "nothing to see\r\n");
}

TEST(ReplaceIgnoringCase, NeverLooksInsideItsOwnReplacement) {
  std::string text = "aAa-AAA";
  // The search goes on behind each replacement: "aAa" gives up its first two letters and keeps the
  // last, and the "aa" inside "<aa>" isn't matched again.
  ReplaceIgnoringCase(text, "aa", "<aa>");
  EXPECT_EQ(text, "<aa>a-<aa>A");
  // An empty needle leaves the text as it is.
  ReplaceIgnoringCase(text, "", "x");
  EXPECT_EQ(text, "<aa>a-<aa>A");
}

TEST(ReplaceIgnoringCase, Cases) {
  struct Case {
    const char *text, *needle, *expected;
  } cases[] = {
      {"abc", "abcd", "abc"},
      {"abc", "ABC", "#"},
      {"xxABcab", "abc", "xx#ab"},
      {"abababab", "abab", "##"},
      {"ab", "b", "a#"},
      {"C:\\X c:\\x", "c:\\x", "# #"},
      {"\\Users\\u \\USERS\\U", "\\users\\u", "# #"},
      {"[\xc3\xa9] \xc3\x89", "\xc3\xa9", "[#] \xc3\x89"},
      {"no hit here", "zz", "no hit here"},
      {"aaa", "aa", "#a"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    // Only ASCII letters match in either case: the bytes c3 a9 don't match c3 89, the capital of
    // the same letter.
    ReplaceIgnoringCase(text, c.needle, "#");
    EXPECT_EQ(text, c.expected) << c.text << " / " << c.needle;
  }
}

}  // namespace

namespace {

TEST(CutToCharacterBoundary, NeverSplitsACharacter) {
  struct Case {
    std::string text;
    size_t max;
    std::string kept;
  };
  const Case cases[] = {
      {"short", 10, "short"},
      {"exactly", 7, "exactly"},
      {"abcdef", 3, "abc"},
      {"ab\xc3\xa9z", 3, "ab"},               // inside a two-byte character
      {"ab\xc3\xa9z", 4, "ab\xc3\xa9"},        // just after it
      {"a\xe2\x82\xac\xe2\x82\xac", 3, "a"},    // inside a three-byte character
      {"a\xe2\x82\xac\xe2\x82\xac", 4, "a\xe2\x82\xac"},
      {"\xf0\x9f\x98\x80x", 2, ""},             // inside a four-byte character at the start
      {"abc", 0, ""},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    // The limit counts bytes: a limit of 3 on "ab", a two-byte character and "z" falls after its
    // first byte, so 2 bytes stay.
    CutToCharacterBoundary(text, c.max);
    EXPECT_EQ(text, c.kept) << c.text << " at " << c.max;
  }
}

}  // namespace
