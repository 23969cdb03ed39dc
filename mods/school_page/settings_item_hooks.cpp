// The item questions of the school pages: the number of items, and for item
// r4 its setting id, per-item value, shown flag, label and help. Items of the
// host's settings are answered here; the game's items go to the game's body
// with r4 the game's own item index.
#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "mods/hooks/hook_registers.h"
#include "mods/school_page/school_page_lists.h"
#include "mods/school_page/settings_rows.h"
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

// The text, cut to size - 1 bytes, and its NUL (what "%s" into size bytes
// gives). The rows' texts are constants: their lengths are taken once.
void WriteText(uint32_t buffer, uint32_t size, std::string_view text) {
  if (!GuestRangeCommitted(buffer, size)) return;
  const size_t length = std::min<size_t>(text.size(), size - 1);
  char* out = reinterpret_cast<char*>(GuestToHost(buffer));
  std::memcpy(out, text.data(), length);
  out[length] = 0;
}

struct RowTexts {
  std::string_view label, help;
};
const RowTexts& TextsOf(const mods::SettingsRow& row) {
  static const auto texts = [] {
    std::array<RowTexts, mods::kSettingsRowCount> t;
    for (size_t i = 0; i < t.size(); ++i) t[i] = {mods::SettingsRows[i].label, mods::SettingsRows[i].help};
    return t;
  }();
  return texts[static_cast<size_t>(&row - mods::SettingsRows.data())];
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
  WriteText(mods::HookArg(ctx, 5), kLabelBytes, TextsOf(*row).label);
}

GUEST_HOOK(SettingsListHelpHook, 0x825DD1A0) {
  const mods::SettingsItemList* list = PageList(ctx);
  const mods::SettingsRow* row = list ? MapItem(ctx, *list) : nullptr;
  if (!row) return CallOriginal<36>(ctx, base);
  WriteText(mods::HookArg(ctx, 5), kHelpBytes, TextsOf(*row).help);
}
