// Growing the game's team-keyed tables to the team count of VOSK_TEAMS, and
// the test team of VOSK_TESTTEAM, right after the game creates a table.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "runtime/binding/ppc_context.h"

namespace mods {

constexpr int32_t kGameTeams = 140;
constexpr int32_t kMostTeams = 1023;

// VOSK_TEAMS read as a decimal integer (leading blanks and a sign, up to the
// first non-digit; no digits: 0); below 141 gives 140, 1023 or more 1023;
// unset gives 140.
int32_t ParseTeamCount(const std::optional<std::string>& value);
// The process's count, read once.
int32_t TeamCount();

// After the game created the table `tag` in `database` (league: the LEAG
// database or 0), with `teams` teams: grows the table when it is keyed by
// team, then copies the test team (in the league, once its last table,
// 'MAET', is made). `copy` runs the game's allocator.
void GrowTeamTables(PPCContext& copy, uint32_t database, uint32_t tag, uint32_t league, int32_t teams);

// Copies the rows of the test team (VOSK_TESTTEAM "source,target", read on
// every call) inside one table; 0 does nothing.
void CopyTestTeam(uint32_t table);

// A block the growth took from the runtime heap goes back there (true);
// false for every other block.
bool FreeGrownBuffer(uint32_t block);

}  // namespace mods
