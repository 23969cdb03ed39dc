// VOSK_TEAMS: a team-keyed table the game has just created is given a row
// buffer for the larger league, from the runtime heap; the game's own buffer
// goes back to the game's allocator.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>

#include "mods/hooks/guest_log_text.h"
#include "mods/hooks/guest_peek.h"
#include "mods/tdb/tdb_layout.h"
#include "mods/tdb/tdb_lookup.h"
#include "mods/tdb/team_table_growth.h"
#include "mods/teams/team_tables.h"
#include "runtime/kernel/threads/guest_call.h"
#include "runtime/log/log.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"

namespace mods {
namespace {

constexpr uint32_t kTeamId = tdb::Tag("DIGT");
constexpr uint32_t kGameAllocatorGlobal = 0x83317094;
constexpr uint32_t kAllocatorFreeEntry = 28;  // its function table's eighth entry
constexpr uint32_t kSmallestGrown = 120;
constexpr uint32_t kMostRows = 0xFFFF;
const uint32_t kLeagueTables[] = {tdb::Tag("YALP"), tdb::Tag("THCD"), tdb::Tag("INUT"),
                                  tdb::Tag("HCOC"), tdb::Tag("YJNI"), tdb::Tag("MAET")};

std::mutex g_grown_mutex;
std::set<uint32_t> g_grown;  // row buffers taken from the runtime heap

uint16_t PeekU16(uint32_t address) {
  uint8_t b[2] = {0, 0};
  PeekGuestBytes(address, b, 2);
  return LoadBE16(b);
}

// A buffer's size for rows: 8-byte multiple, with room for the game's header.
uint64_t BufferBytes(uint64_t rows, uint64_t row_size) { return (rows * row_size + 11) & ~uint64_t{7}; }

// Hands the game's own row buffer back to the allocator it came from; an
// allocator that isn't there keeps it.
void ReturnToGame(PPCContext& copy, uint32_t buffer, uint32_t size) {
  const uint32_t allocator = PeekGuestWord(kGameAllocatorGlobal);
  const uint32_t functions = allocator ? PeekGuestWord(allocator) : 0;
  const uint32_t release = functions ? PeekGuestWord(functions + kAllocatorFreeEntry) : 0;
  if (release != 0) GuestCall(copy, release, {allocator, buffer, size});
}

void Grow(PPCContext& copy, uint32_t table, uint32_t tag, const std::string& database_name, int32_t teams) {
  const uint32_t cap = PeekU16(table + tdb::kTableAllocatedRows);
  const uint32_t row_size = PeekGuestWord(table + tdb::kTableRowSize);
  const uint32_t rows = PeekGuestWord(table + tdb::kTableRowBuffer);
  const uint32_t wanted = static_cast<uint32_t>(
      std::min<uint64_t>((uint64_t{cap} * static_cast<uint32_t>(teams) + kGameTeams - 1) / kGameTeams, kMostRows));
  if (cap < kSmallestGrown || row_size == 0 || rows == 0 || PeekU16(table + tdb::kTableMaxRows) != cap ||
      wanted <= cap) {
    return;
  }
  const uint64_t old_bytes = uint64_t{cap} * row_size;
  if (!GuestRangeCommitted(rows, old_bytes)) return;  // the game's rows must be there to move
  const uint64_t bytes = BufferBytes(wanted, row_size);
  const uint32_t grown = bytes <= 0xFFFFFFFFu ? RuntimeHeapAlloc(static_cast<uint32_t>(bytes), 16) : 0;
  const std::string table_name = TagText(tag);
  if (grown == 0) {
    Log("teams: table %s in %s: %u -> %u rows (%u bytes each)%s", table_name.c_str(), database_name.c_str(), cap,
        cap, row_size, " FAILED: no memory");
    return;
  }
  std::memcpy(GuestToHost(grown), GuestToHost(rows), old_bytes);
  {
    std::lock_guard<std::mutex> lock(g_grown_mutex);
    g_grown.insert(grown);
  }
  ReturnToGame(copy, rows, static_cast<uint32_t>(BufferBytes(cap, row_size)));
  StoreBE32(GuestToHost(table + tdb::kTableRowBuffer), grown);
  StoreBE16(GuestToHost(table + tdb::kTableMaxRows), static_cast<uint16_t>(wanted));
  StoreBE16(GuestToHost(table + tdb::kTableAllocatedRows), static_cast<uint16_t>(wanted));
  Log("teams: table %s in %s: %u -> %u rows (%u bytes each)%s", table_name.c_str(), database_name.c_str(), cap,
      wanted, row_size, "");
}

bool KeyedByTeam(uint32_t table) {
  const uint32_t field = tdb::FindField(table, kTeamId);
  return field != 0 && PeekGuestWord(field + tdb::kFieldWidth) != 0;
}

void GrowWithTheProcessCount(PPCContext& copy, uint32_t database, uint32_t tag, uint32_t league) {
  GrowTeamTables(copy, database, tag, league, TeamCount());
}

// The create-table hook grows through this entry.
const bool g_registered = [] {
  tdb::SetTeamTableGrowth(&GrowWithTheProcessCount);
  return true;
}();

}  // namespace

void GrowTeamTables(PPCContext& copy, uint32_t database, uint32_t tag, uint32_t league, int32_t teams) {
  if (teams <= kGameTeams) return;
  const uint32_t table = tdb::FindTableInChain(database, tag);
  if (table == 0 || !KeyedByTeam(table)) return;
  const std::string name = database == league ? "LEAG" : TagText(PeekGuestWord(database + tdb::kDatabaseName));
  Grow(copy, table, tag, name, teams);
  if (database != league) return CopyTestTeam(table);
  if (tag != tdb::kTeamTable) return;
  for (uint32_t t : kLeagueTables) CopyTestTeam(tdb::FindTableInChain(league, t));
}

bool FreeGrownBuffer(uint32_t block) {
  std::lock_guard<std::mutex> lock(g_grown_mutex);
  if (g_grown.erase(block) == 0) return false;
  RuntimeHeapFree(block);
  return true;
}

}  // namespace mods
