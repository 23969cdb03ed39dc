/*
 * Checks how both hook texts are cut up, including empty pieces, non-ASCII paths and bars inside a
 * password.
 */
#include "launcher/shell/settings/test_hooks.h"

#include <gtest/gtest.h>

namespace {

using Paths = std::vector<std::filesystem::path>;

TEST(TestHooks, DiscListSkipsEmptyPieces) {
  EXPECT_EQ(SplitDiscList("D:\\a.iso;;E:\\b c.iso"), (Paths{L"D:\\a.iso", L"E:\\b c.iso"}));
  EXPECT_EQ(SplitDiscList(";D:\\a.iso;"), (Paths{L"D:\\a.iso"}));
  EXPECT_EQ(SplitDiscList(""), Paths{});
  // C3 A9 is the UTF-8 form of U+00E9, so this fails if the bytes are widened one by one.
  EXPECT_EQ(SplitDiscList("D:\\\xC3\xA9t\xC3\xA9.iso"), (Paths{L"D:\\\u00E9t\u00E9.iso"}));
}

TEST(TestHooks, AccountFields) {
  std::optional<TestAccount> up = ParseTestAccount("a@b.cd|player_one|Secret1|x");
  ASSERT_TRUE(up);
  EXPECT_EQ(up->email, "a@b.cd");
  EXPECT_EQ(up->username, "player_one");
  EXPECT_EQ(up->password, "Secret1|x");
  std::optional<TestAccount> in = ParseTestAccount("a@b.cd||Secret1");
  ASSERT_TRUE(in);
  EXPECT_TRUE(in->username.empty());
  EXPECT_EQ(in->password, "Secret1");
  // One bar is not enough: the second search finds nothing and no account is returned.
  EXPECT_FALSE(ParseTestAccount("a@b.cd|Secret1"));
  EXPECT_FALSE(ParseTestAccount(""));
}

}  // namespace
