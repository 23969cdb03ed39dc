/*
 * Checks the kit header's limits from both sides, using headers made by the test kit writer.
 * Refusals are checked by the return value and by the emptied map, so a half-read header would
 * fail here. The remaining tests cover how ids are cut or padded and how the size is told from a
 * prefix.
 */
#include "launcher/shell/build/kit_header.h"

#include <gtest/gtest.h>

#include "tests/support/kit_writer.h"

namespace {

std::vector<testkit::KitGame> Games(int n) {
  std::vector<testkit::KitGame> games;
  for (int i = 0; i < n; ++i) games.push_back({"game" + std::to_string(i), "0123456789abcdef"});
  return games;
}

TEST(KitHeader, SixteenGamesAreReadAndSeventeenRefusedWhole) {
  KitHeader header;
  ASSERT_TRUE(ParseKitHeader(testkit::MakeKitHeader(Games(16)) + "payload", &header));
  EXPECT_EQ(header.kit_ids.size(), 16u);
  // 12 bytes of magic and count plus 512 of entries: the payload starts at 524.
  EXPECT_EQ(header.payload_offset, 12u + 32 * 16);
  // The same header object still holds 16 games, so the empty map below shows that a refusal
  // clears older results.
  EXPECT_FALSE(ParseKitHeader(testkit::MakeKitHeader(Games(17)) + "payload", &header));
  EXPECT_TRUE(header.kit_ids.empty());
}

TEST(KitHeader, ShortOrWrongHeadersAreRefusedWhole) {
  const std::string good = testkit::MakeKitHeader(Games(2));
  std::string wrong_magic = good;
  wrong_magic[7] = '2';
  std::string no_game_id = testkit::MakeKitHeader({{"vosk12", "0123456789abcdef"}, {"", "0123456789abcdef"}});
  // 11 bytes cut into the count; 12 + 32 + 31 = 75 is one byte short of two whole entries.
  for (const std::string& bytes : {std::string(), good.substr(0, 11), good.substr(0, 12 + 32 + 31),
                                   wrong_magic, no_game_id}) {
    KitHeader header;
    EXPECT_FALSE(ParseKitHeader(bytes, &header)) << bytes.size();
    EXPECT_TRUE(header.kit_ids.empty());
  }
  KitHeader header;
  EXPECT_TRUE(ParseKitHeader(good, &header));  // an empty payload is the build's business
}

TEST(KitHeader, GameIdsStopAtTheirFirstZeroAndKitIdsKeepAllSixteenBytes) {
  KitHeader header;
  ASSERT_TRUE(ParseKitHeader(
      testkit::MakeKitHeader({{"vosk12", "abc"}, {"sixteen-letters!", "0123456789abcdef"},
                              {"vosk12", "fedcba9876543210"}}),
      &header));
  ASSERT_EQ(header.kit_ids.size(), 2u);
  EXPECT_EQ(header.kit_ids["vosk12"], "fedcba9876543210");  // the later entry replaces the earlier
  EXPECT_EQ(header.kit_ids["sixteen-letters!"], "0123456789abcdef");
  ASSERT_TRUE(ParseKitHeader(testkit::MakeKitHeader({{"vosk12", "abc"}}), &header));
  // The explicit length keeps the zeros, which would otherwise end the literal after "abc".
  EXPECT_EQ(header.kit_ids["vosk12"], std::string("abc\0\0\0\0\0\0\0\0\0\0\0\0\0", 16));
}

TEST(KitHeader, HeaderSizeFollowsTheCount) {
  const std::string bytes = testkit::MakeKitHeader(Games(3));
  EXPECT_EQ(KitHeaderSize(bytes.substr(0, 11)), 0u);
  // The 12-byte prefix holds no entries; 108 comes from the count alone.
  EXPECT_EQ(KitHeaderSize(bytes.substr(0, 12)), 12u + 96);
  EXPECT_EQ(KitHeaderSize(testkit::MakeKitHeader(Games(17)).substr(0, 12)), 12u);
}

}  // namespace
