// The hook of the game's query routine: the game's body always runs first;
// with VOSK_TDBLOG set, the LEAG tables and each new (text, first argument)
// pair are logged.
#include "mods/hooks/guest_log_text.h"
#include "mods/hooks/hook_registers.h"
#include "mods/hooks/mod_switches.h"
#include "mods/tdb/query_log.h"
#include "mods/tdb/tdb_layout.h"
#include "mods/tdb/tdb_lookup.h"
#include "mods/tdb/tdb_query.h"
#include "runtime/binding/call_original.h"
#include "runtime/binding/guest_hook.h"
#include "runtime/log/log.h"

GUEST_HOOK(TdbQueryHook, 0x829EA468) {
  const uint32_t database = mods::HookArg(ctx, 4);
  const uint32_t text = mods::HookArg(ctx, 6);
  const uint32_t first = mods::HookArg(ctx, 7);
  const uint32_t second = mods::HookArg(ctx, 8);
  const uint32_t lr = mods::HookLr(ctx);
  CallOriginal<61>(ctx, base);
  if (!mods::ModSwitchOn(mods::ModSwitch::kTdbLog)) return;

  static constexpr uint32_t kTables[] = {tdb::kRposTable, tdb::kRcpmTable, tdb::kTeamTable,
                                         tdb::kPlayTable};
  std::string tables;
  for (uint32_t table : kTables) {
    tables += mods::TagText(table);
    tables += tdb::FindTable(ctx, tdb::kLeague, table) != 0 ? "+ " : "- ";
  }
  const std::string query = tdb::QueryLogText(text);
  tdb::QueryLogTables(tables, query, first, lr);
  if (tdb::QueryLogAddPair(text, first)) {
    Log("tdb: '%s' args %08X %08X db %08X -> %08X, lr %08X", query.c_str(), first, second, database,
        static_cast<uint32_t>(ctx.r3), lr);
  }
}
