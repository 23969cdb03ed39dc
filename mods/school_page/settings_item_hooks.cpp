// The item questions of the school pages: the number of items, and for item
// r4 its setting id, per-item value, shown flag, label and help. Items of the
// host's settings are answered here; the game's items go to the game's body
// with r4 the game's own item index.
#include <cstdio>

#include "mods/hooks/hook_registers.h"
#include "mods/school_page/school_page_lists.h"
#include "runtime/binding/call_original.h"
#include "runtime/binding/guest_hook.h"
#include "runtime/memory/guest_memory.h"

namespace {

constexpr uint32_t kLabelBytes = 32, kHelpBytes = 129;

const mods::SettingsItemList* PageList(PPCContext& ctx) {
  return mods::SettingsItemLists(mods::SchoolPageKind(mods::HookArg(ctx, 3)));
}

// Maps r4 to the game's item; the host row of the item, or null.
const mods::SettingsRow* MapItem(PPCContext& ctx, const mods::SettingsItemList& list) {
  const mods::SettingsItem item = mods::ShownItem(list, mods::HookArg(ctx, 4));
  ctx.r4 = item.game_index;
  return item.row;
}

void WriteText(uint32_t buffer, uint32_t size, const char* text) {
  if (!GuestRangeCommitted(buffer, size)) return;
  std::snprintf(reinterpret_cast<char*>(GuestToHost(buffer)), size, "%s", text);
}

}  // namespace

GUEST_HOOK(SettingsListCountHook, 0x825E4660) {
  const mods::SettingsItemList* list = PageList(ctx);
  CallOriginal<42>(ctx, base);
  if (list) mods::SetHookAnswer(ctx, static_cast<int32_t>(mods::ShownItemCount(*list, static_cast<uint32_t>(ctx.r3))));
}

GUEST_HOOK(SettingsListItemHook, 0x825DC4D0) {
  const mods::SettingsItemList* list = PageList(ctx);
  const mods::SettingsRow* row = list ? MapItem(ctx, *list) : nullptr;
  if (!row) return CallOriginal<32>(ctx, base);
  mods::SetHookAnswer(ctx, static_cast<int32_t>(row->setting));
}

GUEST_HOOK(SettingsListIdHook, 0x825DC870) {
  if (const mods::SettingsItemList* list = PageList(ctx)) MapItem(ctx, *list);
  CallOriginal<33>(ctx, base);
}

GUEST_HOOK(SettingsListFlagHook, 0x825DCB28) {
  const mods::SettingsItemList* list = PageList(ctx);
  const mods::SettingsRow* row = list ? MapItem(ctx, *list) : nullptr;
  if (!row) return CallOriginal<34>(ctx, base);
  mods::SetHookAnswer(ctx, 1);
}

GUEST_HOOK(SettingsListNameHook, 0x825DCDE0) {
  const mods::SettingsItemList* list = PageList(ctx);
  const mods::SettingsRow* row = list ? MapItem(ctx, *list) : nullptr;
  if (!row) return CallOriginal<35>(ctx, base);
  WriteText(mods::HookArg(ctx, 5), kLabelBytes, row->label);
}

GUEST_HOOK(SettingsListHelpHook, 0x825DD1A0) {
  const mods::SettingsItemList* list = PageList(ctx);
  const mods::SettingsRow* row = list ? MapItem(ctx, *list) : nullptr;
  if (!row) return CallOriginal<36>(ctx, base);
  WriteText(mods::HookArg(ctx, 5), kHelpBytes, row->help);
}
