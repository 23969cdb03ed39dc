// VOSK_TDBLOG traces of database loads: the tables asked for and the
// result, and the tables each database holds after a load and before the
// game lists its tables.
#include <string>

#include "mods/hooks/guest_log_text.h"
#include "mods/hooks/guest_peek.h"
#include "mods/hooks/hook_registers.h"
#include "mods/hooks/mod_switches.h"
#include "mods/tdb/tdb_layout.h"
#include "mods/tdb/tdb_lookup.h"
#include "runtime/binding/call_original.h"
#include "runtime/binding/guest_hook.h"
#include "runtime/log/log.h"

namespace {
// Given to TableChain as its limit, so a long chain can't make the walk endless.
constexpr size_t kListedTables = 200;
constexpr size_t kTablesTextMax = 200;
constexpr uint32_t kEndOfList = 0xFFFFFFFF;

bool TdbLogOn() { return mods::ModSwitchOn(mods::ModSwitch::kTdbLog); }

// "(all)" for no list; else each tag and a blank, up to the end mark or
// until the text is longer than 200 characters.
std::string TablesText(uint32_t list) {
  if (list == 0) return "(all)";
  std::string text;
  // The length is tested before each tag, so the last one may pass the limit: with four-letter
  // tags, 40 make 200 characters and a 41st is still added, giving 205. This also ends a list that
  // has no end mark.
  for (uint32_t at = list; text.size() <= kTablesTextMax; at += 4) {
    uint8_t word[4];
    // The byte read tells whether the memory can be read at all; the word read after it gives only
    // a value.
    if (!mods::PeekGuestBytes(at, word, 4)) break;
    const uint32_t tag = mods::PeekGuestWord(at);
    if (tag == kEndOfList) break;
    text += mods::TagText(tag);
    text += ' ';
  }
  return text;
}

struct Listed {
  uint32_t database;
  size_t count;
  std::string tags;
};
Listed ListDatabase(PPCContext& ctx, uint32_t name) {
  Listed l{tdb::FindDatabase(ctx, name), 0, {}};
  for (uint32_t table : tdb::TableChain(l.database, kListedTables)) {
    l.tags += mods::TagText(mods::PeekGuestWord(table + tdb::kTableTag));
    l.tags += ' ';
    ++l.count;
  }
  return l;
}
}  // namespace

GUEST_HOOK(TdbLoadHook, 0x829E8530) {
  if (!TdbLogOn()) return CallOriginal<60>(ctx, base);
  const uint32_t mode = mods::HookArg(ctx, 5), lr = mods::HookLr(ctx);
  // The list is turned into text before the body runs, so the line shows what the caller asked for
  // even if the body changes the registers or the list.
  const std::string tables = TablesText(mods::HookArg(ctx, 4));
  CallOriginal<60>(ctx, base);
  Log("tdb: database load (mode %u, tables %s, lr %08X) result %u", mode, tables.c_str(), lr,
      static_cast<uint32_t>(ctx.r3));
}

GUEST_HOOK(TdbLoadedListHook, 0x830428A0) {
  // Read before the body, which may change the register; the switch is tested only afterwards.
  const uint32_t loaded = mods::HookArg(ctx, 7);
  CallOriginal<69>(ctx, base);
  if (!TdbLogOn()) return;
  for (uint32_t name : {tdb::kLeague, tdb::kUserDb}) {
    const Listed l = ListDatabase(ctx, name);
    // The count is a size_t, which %d doesn't take, so it is cast to int.
    Log("tdb: after a %X-byte load: db '%s' at %08X has %d tables: %s", loaded,
        mods::TagText(name).c_str(), l.database, static_cast<int>(l.count), l.tags.c_str());
  }
}

GUEST_HOOK(TdbTableListHook, 0x8307B980) {
  // The lines come before the body, so they show the tables as the game is about to list them. The
  // body runs whether or not the trace is on.
  if (TdbLogOn()) {
    for (uint32_t name : {tdb::kLeague, tdb::kGodaDb, tdb::kCasdDb, tdb::kCupbDb, tdb::kUserDb}) {
      const Listed l = ListDatabase(ctx, name);
      Log("tdb: db '%s' at %08X has %d tables: %s", mods::TagText(name).c_str(), l.database,
          static_cast<int>(l.count), l.tags.c_str());
    }
    // These five are looked up in LEAG alone, by tag, apart from the chain walks above.
    for (uint32_t table : {tdb::kRposTable, tdb::kRcpmTable, tdb::kTeamTable, tdb::kPlayTable,
                           tdb::kUinfTable}) {
      Log("tdb: LEAG table '%s' -> %08X", mods::TagText(table).c_str(),
          tdb::FindTable(ctx, tdb::kLeague, table));
    }
  }
  CallOriginal<72>(ctx, base);
}
