// A school's strengths in its 'KNRT' word, readable by the game as one of
// its nine strength levels:
//   bits 0-7   level 0..8 (8 or more reads as 8)
//   bits 8-11  offence 0..4, bits 12-15 defence 0..4 (above 4 reads as 4),
//              valid only with bit 16
//   bit 16     set when bits 8-15 hold the pair, clear when the pair is the
//              level's own row
//   bits 24-27 the helmet style; 17-23 and 28-31 are 0
// Strengths: 0 Weak, 1 Avg, 2 Good, 3 Great, 4 CHAMP.
#pragma once
#include <array>
#include <cstdint>
#include <optional>

namespace mods {

using StrengthWord = uint32_t;

constexpr uint32_t kChamp = 4;
constexpr uint32_t kStrengthPairBit = 0x10000;
constexpr uint32_t kHelmetBits = 0xFF000000u;

struct StrengthPair {
  uint32_t offence = 0, defence = 0;
  bool operator==(const StrengthPair&) const = default;
  bool Champ() const { return offence == kChamp || defence == kChamp; }
};

// The pair of each level 0..8.
constexpr std::array<StrengthPair, 9> StrengthLevelTable = {
    {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2}, {2, 1}, {2, 3}, {3, 2}, {3, 3}}};
// For a value v of 0..3: a level whose offence (defence) is v.
constexpr std::array<uint32_t, 4> OffenceLevels = {0, 3, 6, 8};
constexpr std::array<uint32_t, 4> DefenceLevels = {0, 3, 4, 8};

// The level whose row is exactly this pair.
std::optional<uint32_t> StrengthLevelOf(uint32_t offence, uint32_t defence);
// The low 24 bits of the word of a pair.
StrengthWord EncodeStrength(uint32_t offence, uint32_t defence);
StrengthPair DecodeStrength(StrengthWord word);

// A rating of 50..98 raised about 55 % of the way to 99 (rounded down);
// others stay.
uint32_t RaisedRating(uint32_t rating);

}  // namespace mods
