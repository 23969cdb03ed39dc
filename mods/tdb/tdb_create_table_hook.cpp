// The hook of the game's table creation: the growth entry for VOSK_TEAMS,
// and with VOSK_TDBLOG the first 40 creations with their header and the
// caller's loop state.
#include <atomic>
#include <cstdio>
#include <string>

#include "mods/hooks/context_copy.h"
#include "mods/hooks/guest_log_text.h"
#include "mods/hooks/guest_peek.h"
#include "mods/hooks/hook_registers.h"
#include "mods/hooks/mod_switches.h"
#include "mods/hooks/rate_limit.h"
#include "mods/tdb/tdb_layout.h"
#include "mods/tdb/tdb_lookup.h"
#include "mods/tdb/team_table_growth.h"
#include "runtime/binding/call_original.h"
#include "runtime/binding/guest_hook.h"
#include "runtime/log/log.h"

namespace tdb {
namespace {
// Null until SetTeamTableGrowth is called, and the hook then skips the growth step.
std::atomic<TeamTableGrowth> g_growth{nullptr};
}
void SetTeamTableGrowth(TeamTableGrowth growth) { g_growth.store(growth); }
TeamTableGrowth CurrentTeamTableGrowth() { return g_growth.load(); }
}  // namespace tdb

namespace {
constexpr uint32_t kHeaderBytes = 32;
constexpr uint64_t kCreateLines = 40;
mods::RateLimitedCounter g_create_lines;

// Two upper-case digits for each byte with no blanks, so 0x0A gives "0A"; `piece` needs room for
// the two digits and the NUL.
std::string HexBytes(uint32_t address, uint32_t count) {
  std::string text;
  char piece[4];
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t b = 0;
    mods::PeekGuestBytes(address + i, &b, 1);
    std::snprintf(piece, sizeof(piece), "%02X", b);
    text += piece;
  }
  return text;
}
}  // namespace

GUEST_HOOK(TdbCreateTableHook, 0x829E6980) {
  // Taken before the game's body runs, since the body may change these registers and its result
  // comes back in r3.
  const uint32_t database = mods::HookArg(ctx, 3), header = mods::HookArg(ctx, 4),
                 tag = mods::HookArg(ctx, 5);
  const uint32_t mask = static_cast<uint32_t>(ctx.r22), r24 = static_cast<uint32_t>(ctx.r24),
                 r26 = static_cast<uint32_t>(ctx.r26);
  // The header is read only when it will be logged.
  const bool logging =
      mods::ModSwitchOn(mods::ModSwitch::kTdbLog) && g_create_lines.count() < kCreateLines;
  const std::string header_digits = logging ? HexBytes(header, kHeaderBytes) : std::string();
  // The two bytes at the address in r22 are read here and again after the body, so the line shows
  // them before and after the creation.
  const std::string mask_before = logging ? HexBytes(mask, 2) : std::string();
  CallOriginal<59>(ctx, base);
  const uint32_t result = static_cast<uint32_t>(ctx.r3);
  if (mods::ModSwitchOn(mods::ModSwitch::kTeams) && result == 0) {
    // Loaded once into `grow`, so the null test and the call below use the same pointer even if
    // another thread sets a new one in between.
    if (tdb::TeamTableGrowth grow = tdb::CurrentTeamTableGrowth()) {
      const uint32_t league = tdb::FindDatabase(ctx, tdb::kLeague);
      alignas(64) PPCContext copy;
      mods::CopyContextBelow(ctx, 640, copy);
      // Runs on the copied context, so the registers it changes are not those the game's caller
      // gets back. It comes only after a creation that returned 0.
      grow(copy, database, tag, league);
    }
  }
  // The count is tested again here, as other creations may have been logged while the body ran.
  if (logging && g_create_lines.Allow(kCreateLines)) {
    Log("tdb: create table '%s' in %08X (header %s) -> %u; loop %u/%u mask@%08X %s -> %s",
        mods::TagText(tag).c_str(), database, header_digits.c_str(), result, r26, r24, mask,
        mask_before.c_str(), HexBytes(mask, 2).c_str());
  }
}
