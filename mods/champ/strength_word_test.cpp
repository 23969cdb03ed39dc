// The strength word's encoding and the CHAMP raise of ratings.
#include "mods/champ/strength_word.h"

#include <gtest/gtest.h>

namespace {

TEST(StrengthWord, EncodesLevelsAndPairs) {
  struct Case {
    uint32_t offence, defence, word;
  } cases[] = {
      {1, 2, 4},        // a level's own row
      {0, 0, 0},        {3, 3, 8},
      {4, 0, 0x10408},  // neither {4,0} nor {3,0} is a level: OffenceLevels[3]
      {2, 2, 0x12206},  // {2,2} is none: OffenceLevels[2]
      {4, 3, 0x13408},  // the clamped {3,3} is level 8
      {4, 4, 0x14408},  {0, 4, 0x14000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mods::EncodeStrength(c.offence, c.defence), c.word) << c.offence << "," << c.defence;
    EXPECT_EQ(mods::DecodeStrength(c.word | 0x05000000u), (mods::StrengthPair{c.offence, c.defence}));
  }
  EXPECT_EQ(mods::DecodeStrength(0x0000000Fu), (mods::StrengthPair{3, 3})) << "levels above 8 read as 8";
  EXPECT_EQ(mods::DecodeStrength(0x00017708u), (mods::StrengthPair{4, 4})) << "values above 4 read as 4";
  EXPECT_FALSE(mods::StrengthLevelOf(2, 2).has_value());
}

TEST(StrengthWord, RaisesRatingsOf50To98) {
  const uint32_t cases[][2] = {{49, 49}, {99, 99}, {50, 76}, {80, 90}, {98, 98}, {0, 0}, {97, 98}};
  for (const auto& c : cases) EXPECT_EQ(mods::RaisedRating(c[0]), c[1]) << c[0];
}

}  // namespace
