// The CHAMP team's reads and writes of the career's table database, each a
// host-built query on a copy of the calling hook's context: schools'
// strengths ('MTSH'), the sides of games ('GPSH'), players and their rating
// fields ('AGLP').
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "mods/champ/strength_word.h"
#include "runtime/binding/ppc_context.h"

namespace mods {

constexpr uint32_t kSchools = 16;         // school ids 0..15; 0 is the player's
constexpr uint32_t kPlayersPerTeam = 70;  // team t's player ids are 70 t .. 70 t + 69

// The 45 'AGLP' rating fields, in order, as one text of four-letter tags.
extern const char RatingFieldTags[];
constexpr int kRatingFields = 45;
uint32_t RatingFieldTag(int i);  // the tag's letters, the first in the top byte

struct PlayerRecord {
  uint32_t id, position, overall;
};

StrengthWord ReadStrengthWord(PPCContext& ctx, uint32_t school);  // 0 without a row
// The same with another answer for a school without a row (or no room to ask).
StrengthWord ReadStrengthWordOr(PPCContext& ctx, uint32_t school, StrengthWord fallback);
void WriteStrengthWord(PPCContext& ctx, uint32_t school, StrengthWord word);
StrengthPair SchoolStrengths(PPCContext& ctx, uint32_t school);
// The home (side 0) or away (side 1) school of a game; -1 without a row.
int32_t GameSide(PPCContext& ctx, uint32_t game, int side);
// The first school 1..15 with a CHAMP strength and a game in 'GPSH'; 0 for none.
uint32_t FindChampSchool(PPCContext& ctx);
// Every other school's CHAMP values become Great; its helmet bits stay.
void DemoteOtherChamps(PPCContext& ctx, uint32_t keep);

// The school's name and nickname ('CTSH', 'CNMT'), read into a zeroed
// 128-byte area below the caller's frame; empty without a row.
void ReadSchoolNames(PPCContext& ctx, uint32_t school, std::string& name, std::string& nickname);

// A player's field; -1 when there is no such player.
int32_t ReadPlayerField(PPCContext& ctx, uint32_t player, uint32_t tag);
void WritePlayerField(PPCContext& ctx, uint32_t player, uint32_t tag, uint32_t value);
void DeleteTeamPlayers(PPCContext& ctx, uint32_t team);
// The team's players of one side (0: positions 0-9, 19 and 20; 1: 10-18),
// highest overall first, equal overalls in id order.
std::vector<PlayerRecord> TeamPlayersBySide(PPCContext& ctx, uint32_t team, int side);

}  // namespace mods
