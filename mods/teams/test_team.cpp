// VOSK_TESTTEAM "source,target": the source team's rows of a team-keyed
// table are appended again for the target team, its players numbered on
// from the largest player id, and the rows that point at players (depth
// chart, units, coaches, injuries) pointed at the copies.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "mods/hooks/guest_log_text.h"
#include "mods/hooks/guest_peek.h"
#include "mods/hooks/mod_switches.h"
#include "mods/tdb/row_bits.h"
#include "mods/tdb/tdb_layout.h"
#include "mods/tdb/tdb_lookup.h"
#include "mods/teams/team_tables.h"
#include "runtime/log/log.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"

namespace mods {
namespace {

constexpr uint32_t kTeamId = tdb::Tag("DIGT"), kPlayerId = tdb::Tag("DIGP"), kCountedId = tdb::Tag("DICC");
constexpr uint32_t kTeamName = tdb::Tag("ANDT"), kShortName = tdb::Tag("ANST");

// (old player id, new player id), made by the players table's copy.
std::vector<std::pair<uint32_t, uint32_t>> g_player_ids;

// Where a field sits in a table's rows, in bits. A table without the field leaves width at 0, and
// callers must test that before Get or Set, which don't.
struct Field {
  uint32_t offset = 0, width = 0;
  explicit Field(uint32_t table, uint32_t tag) {
    if (const uint32_t d = tdb::FindField(table, tag)) {
      offset = PeekGuestWord(d + tdb::kFieldBitOffset);
      width = PeekGuestWord(d + tdb::kFieldWidth);
    }
  }
  uint32_t Get(const uint8_t* row) const { return tdb::ReadRowBits(row, offset, width); }
  void Set(uint8_t* row, uint32_t v) const { tdb::WriteRowBits(row, offset, width, v); }
};

// A name field: zeroed, then as much of `text` as leaves a NUL.
void SetName(uint8_t* row, const Field& f, const char* text, size_t most) {
  if (f.width == 0) return;
  uint8_t* at = row + f.offset / 8;
  std::memset(at, 0, f.width / 8);
  if (f.width < 16) return;
  // For the 12-byte ANDT field and "Recomp U" this is the least of 11, 8 and 8, so 8 bytes are
  // copied and the zeroes after them end the text.
  std::memcpy(at, text, std::min<size_t>({f.width / 8 - 1, most, std::strlen(text)}));
}

uint16_t PeekU16(uint32_t address) {
  uint8_t b[2] = {0, 0};
  PeekGuestBytes(address, b, 2);
  return LoadBE16(b);
}

}  // namespace

// Works in two passes over the rows in use: the first finds the next free ids, the second appends
// the copies. The players table has to be copied before the tables that refer to players, because
// its pass fills g_player_ids.
void CopyTestTeam(uint32_t table) {
  if (table == 0) return;
  const std::optional<std::string> setting = TestTeamSetting();
  unsigned source = 0, target = 0;
  // Both numbers must be read: "5" alone gives 1 and is ignored, as are targets outside 1 to 1023.
  if (!setting || std::sscanf(setting->c_str(), "%u,%u", &source, &target) != 2 || target < 1 ||
      target > static_cast<unsigned>(kMostTeams)) {
    return;
  }
  const Field team(table, kTeamId), player(table, kPlayerId), counted(table, kCountedId);
  const uint32_t row_size = PeekGuestWord(table + tdb::kTableRowSize);
  const uint32_t rows = PeekGuestWord(table + tdb::kTableRowBuffer);
  const uint32_t used = PeekU16(table + tdb::kTableRowsInUse), cap = PeekU16(table + tdb::kTableAllocatedRows);
  if (team.width == 0 || row_size == 0 || rows == 0) return;
  // Reads go up to the rows in use and writes up to the allocated rows, so the larger of the two
  // must be committed.
  if (!GuestRangeCommitted(rows, uint64_t{cap > used ? cap : used} * row_size)) return;
  uint8_t* const first = GuestToHost(rows);
  auto row = [&](uint32_t r) { return first + uint64_t{r} * row_size; };
  const uint32_t tag = PeekGuestWord(table + tdb::kTableTag);
  const bool players = tag == tdb::kPlayTable, teams = tag == tdb::kTeamTable;
  uint32_t next_player = 0, next_id = 0;
  for (uint32_t r = 0; r < used; ++r) {
    // Elsewhere DIGP only refers to a player, so new player ids are worked out in the players
    // table alone. With ids 7, 9 and 30 the next is 31.
    if (players && player.width) next_player = std::max(next_player, player.Get(row(r)) + 1);
    if (counted.width) next_id = std::max(next_id, counted.Get(row(r)) + 1);
  }
  // Pairs from an earlier copy belong to another table's players and must not be applied to this
  // one's.
  if (players) g_player_ids.clear();
  uint32_t j = used, missed = 0;
  // The bound is the old row count, so appended rows are not visited, even if source and target
  // are the same team.
  for (uint32_t r = 0; r < used; ++r) {
    if (team.Get(row(r)) != source) continue;
    if (j >= cap) {
      // Goes on counting instead of stopping, and the row count stays within the allocated rows.
      ++missed;
      continue;
    }
    uint8_t* copy = row(j);
    std::memcpy(copy, row(r), row_size);
    team.Set(copy, target);
    if (teams) {
      SetName(copy, Field(table, kTeamName), "Recomp U", 8);
      SetName(copy, Field(table, kShortName), "RCU", 3);
    }
    if (player.width) {
      const uint32_t old = player.Get(copy);
      if (players) {
        g_player_ids.emplace_back(old, next_player);
        player.Set(copy, next_player++);
      } else {
        // A row whose player has no pair keeps the source player's id.
        for (auto it = g_player_ids.rbegin(); it != g_player_ids.rend(); ++it) {
          if (it->first == old) {
            player.Set(copy, it->second);
            break;
          }
        }
      }
    }
    if (counted.width) counted.Set(copy, next_id++);
    ++j;
  }
  // Stored after the rows are filled in, so the count takes in finished rows only.
  StoreBE16(GuestToHost(table + tdb::kTableRowsInUse), static_cast<uint16_t>(j));
  if (j > used || missed > 0) {
    Log("teams: test team %u copied to %u in %s: %u rows%s", source, target, TagText(tag).c_str(), j - used,
        missed > 0 ? " (some didn't fit)" : "");
  }
}

}  // namespace mods
