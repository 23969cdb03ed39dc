/*
 * Compares whole header texts, so the order of lines and their endings count too, then checks
 * digests and a path conversion against fixed values.
 */
#include "launcher/online/cloud/cloud_request_helpers.h"

#include <gtest/gtest.h>

namespace {

TEST(CloudRequestHeaders, TokenKeyAndExtraLines) {
  const std::string auth = "Authorization: Bearer tok\r\n";
  // Covers a space, bytes above 127, a control byte and the percent sign itself. One literal is
  // split before "b", which would otherwise be read as part of the hex escape.
  struct Case {
    std::string key, x_save;
  } cases[] = {
      {"5A55094E/00000001/Career Save", "5A55094E/00000001/Career%20Save"},
      {"a\xC3\xA9" "b", "a%C3%A9b"},
      {"~+%", "%7E%2B%25"},
      {"AZaz09/-_.", "AZaz09/-_."},
      {"a:b\"c\\d", "a%3Ab%22c%5Cd"},
      {std::string("\x01\xff", 2), "%01%FF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(CloudRequestHeaders("tok", c.key, ""), auth + "X-Save: " + c.x_save + "\r\n");
  }
  EXPECT_EQ(CloudRequestHeaders("tok", "", ""), auth);
  EXPECT_EQ(CloudRequestHeaders("tok", "", "X-Base: 1\r\n"), auth + "X-Base: 1\r\n");
  EXPECT_EQ(CloudRequestHeaders("tok", "k", "X-Base: 1\r\n"), auth + "X-Save: k\r\nX-Base: 1\r\n");
}

TEST(CloudSha256Hex, KnownDigests) {
  // Empty input still has a digest, so an empty result can only mean failure.
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(PathToUtf8(std::filesystem::path(L"a\\\u00e9.txt")), "a\\\xC3\xA9.txt");
}

}  // namespace
