/*
 * Turns offence/defence pairs into strength words and back: a pair with its own table row becomes
 * the bare level, another keeps a nearby level beside it.
 */
#include "mods/champ/strength_word.h"

#include <algorithm>

namespace mods {

std::optional<uint32_t> StrengthLevelOf(uint32_t offence, uint32_t defence) {
  for (uint32_t level = 0; level < StrengthLevelTable.size(); ++level) {
    if (StrengthLevelTable[level] == StrengthPair{offence, defence}) return level;
  }
  return std::nullopt;
}

StrengthWord EncodeStrength(uint32_t offence, uint32_t defence) {
  if (const auto level = StrengthLevelOf(offence, defence)) return *level;
  const uint32_t o = std::min(offence, 3u), d = std::min(defence, 3u);
  const uint32_t base = StrengthLevelOf(o, d).value_or(OffenceLevels[o]);
  return kStrengthPairBit | defence << 12 | offence << 8 | base;
}

StrengthPair DecodeStrength(StrengthWord word) {
  if (word & kStrengthPairBit) {
    return {std::min((word >> 8) & 15, kChamp), std::min((word >> 12) & 15, kChamp)};
  }
  return StrengthLevelTable[std::min(word & 0xFF, 8u)];
}

uint32_t RaisedRating(uint32_t x) {
  if (x < 50 || x > 98) return x;
  // 3277 / 65536 is about 1/20, making this 11/20 of the gap: for 80, 11 * 19 = 209 gives 10,
  // hence 90.
  return x + ((11 * (99 - x)) % 65536) * 3277 / 65536;
}

}  // namespace mods
