// Shared resources that the game adds again, or binds, while they wait for
// their cleanup (state 7). The state fix remembers what a resource was before
// it became 7; a re-add before the cleanup restores it, and a bind of a
// resource without a part is left out.
#include <atomic>
#include <map>
#include <mutex>

#include "runtime/log/log.h"
#include "services/game_fixes/fix_bodies.h"
#include "services/game_fixes/guest_words.h"

namespace fixes {
namespace {

constexpr uint32_t kStateOffset = 20;
constexpr uint32_t kCleanupState = 7;
constexpr uint32_t kTypeIdsOffset = 2208;   // four type ids, 4 bytes apart
constexpr uint32_t kTablesOffset = 2140;    // their entry tables, 16 bytes apart
constexpr uint32_t kOwnerOffset = 8;
constexpr uint32_t kOwnerBusyByte = 429;
constexpr uint32_t kPartWordOffset = 8;
constexpr uint32_t kLinesEach = 10;

std::mutex g_records_mutex;
std::map<uint32_t, uint32_t> g_records;  // resource -> the state it had before 7
std::atomic<uint32_t> g_readd_lines{0};
std::atomic<uint32_t> g_bind_lines{0};

// The index (0 to 3) of the manager's type id that equals `type_id`, 4 when
// none does, -1 when the ids can't be read.
int MatchTypeId(uint32_t manager, uint32_t type_id) {
  if (!Committed(manager + kTypeIdsOffset, 16)) return -1;
  for (int k = 0; k < 4; ++k) {
    if (LoadBE32(GuestToHost(manager + kTypeIdsOffset + 4 * k)) == type_id) return k;
  }
  return 4;
}

// Whether `index` names one of the entries of type id k: always, when the
// game's count isn't known; else 0 <= index < count, both read as signed.
bool IndexInTable(uint32_t manager, int k, uint32_t index, const GameFixParams& game) {
  if (game.entry_count_offset == 0) return true;
  uint32_t count = 0;
  if (!Read32(manager + game.entry_count_offset + 16 * k, count)) return false;
  return static_cast<int32_t>(index) >= 0 && static_cast<int32_t>(index) < static_cast<int32_t>(count);
}

}  // namespace

void SharedResourceState(PPCContext& ctx, uint8_t* base, PPCFunc* own_body) {
  const uint32_t resource = static_cast<uint32_t>(ctx.r3);
  uint32_t before = 0;
  const bool known = Read32(resource + kStateOffset, before);
  own_body(ctx, base);
  uint32_t after = 0;
  if (!known || before == kCleanupState || !Read32(resource + kStateOffset, after) || after != kCleanupState) {
    return;
  }
  std::lock_guard<std::mutex> lock(g_records_mutex);
  g_records[resource] = before == 2 ? 1 : before;
}

void SharedResourceReAdd(PPCContext& ctx, uint8_t* base, const GameFixParams& game, PPCFunc* own_body) {
  const uint32_t manager = static_cast<uint32_t>(ctx.r3);
  const int k = MatchTypeId(manager, static_cast<uint32_t>(ctx.r4));
  own_body(ctx, base);
  if (k < 0 || k > 3) return;
  // The game's answer is the index of the entry it added; one that names no
  // entry, or an empty one, leaves nothing to restore.
  const uint32_t index = static_cast<uint32_t>(ctx.r3);
  if (!IndexInTable(manager, k, index, game)) return;
  uint32_t table = 0, entry = 0, resource = 0, count = 0;
  if (!Read32(manager + kTablesOffset + 16 * k, table) || !Read32(table + 4 * index, entry) || entry == 0 ||
      !Read32(entry, resource) || !Read32(entry + 4, count)) {
    return;
  }
  uint32_t kept_state = 0;
  bool restored = false;
  {
    std::lock_guard<std::mutex> lock(g_records_mutex);
    auto it = g_records.find(resource);
    if (it == g_records.end()) return;
    uint32_t state = 0;
    if (static_cast<int32_t>(count) > 1 && Read32(resource + kStateOffset, state) && state == kCleanupState) {
      Write32(resource + kStateOffset, it->second);
      Write32(entry + 4, count - 1);
      kept_state = it->second;
      restored = true;
    }
    g_records.erase(it);
  }
  if (restored && game.log_shared_resources && g_readd_lines.load() < kLinesEach && g_readd_lines.fetch_add(1) < kLinesEach) {
    Log("game: shared resource at %08X was added again before its cleanup, and is kept (state %u)", resource,
        kept_state);
  }
}

void SharedResourceBind(PPCContext& ctx, uint8_t* base, const GameFixParams& game, PPCFunc* own_body) {
  const uint32_t manager = static_cast<uint32_t>(ctx.r3);
  const int k = MatchTypeId(manager, static_cast<uint32_t>(ctx.r4));
  if (k < 0 || (k == 4 && !game.bind_unmatched_uses_spare_table)) return own_body(ctx, base);
  if (!IndexInTable(manager, k, static_cast<uint32_t>(ctx.r5), game)) return own_body(ctx, base);
  // Table, slot, resource and owner: a zero or unreadable link leaves the bind to the game.
  const uint32_t table = Read32OrZero(manager + kTablesOffset + 16 * k);
  const uint32_t slot = table ? Read32OrZero(table + 4 * static_cast<uint32_t>(ctx.r5)) : 0;
  const uint32_t resource = slot ? Read32OrZero(slot) : 0;
  const uint32_t owner = resource ? Read32OrZero(resource + kOwnerOffset) : 0;
  uint8_t owner_busy = 1;
  if (owner == 0 || !Read8(owner + kOwnerBusyByte, owner_busy) || owner_busy != 0) return own_body(ctx, base);
  uint32_t part = 0, part_word = 0;
  if (!Read32(resource + game.part_offset, part)) return own_body(ctx, base);
  if (part != 0) {
    if (!Read32(part + kPartWordOffset, part_word) || part_word != 0) return own_body(ctx, base);
  }
  // No part to bind: the resource is left out, r3 unchanged.
  if (game.log_shared_resources && g_bind_lines.load() < kLinesEach && g_bind_lines.fetch_add(1) < kLinesEach) {
    Log("game: a shared resource (entry %08X, state %u) has no part to bind; left out", resource,
        Read32OrZero(resource + kStateOffset));
  }
}

bool FindSharedResourceRecord(uint32_t resource, uint32_t& state) {
  std::lock_guard<std::mutex> lock(g_records_mutex);
  auto it = g_records.find(resource);
  if (it == g_records.end()) return false;
  state = it->second;
  return true;
}

}  // namespace fixes
