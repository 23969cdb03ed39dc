// MenuScriptPatchHook: when the game sets up one of the two school lists
// (kinds 8 and 5), the menu scripts the modifications change are found in
// guest memory and patched in place, then the game's own body runs. Patched
// copies no longer match their patterns; each remembered address is checked
// first, and memory is searched again only when the game has loaded a
// script anew or elsewhere.
#include <algorithm>
#include <array>
#include <map>
#include <mutex>

#include "mods/hooks/guest_peek.h"
#include "mods/hooks/hook_registers.h"
#include "mods/hooks/rate_limit.h"
#include "mods/menu_scripts/guest_script_search.h"
#include "mods/menu_scripts/host_scripts.h"
#include "mods/menu_scripts/menu_script_state.h"
#include "mods/menu_scripts/script_patterns.h"
#include "mods/school_page/school_page_guest.h"
#include "mods/school_page/settings_item_list.h"
#include "runtime/binding/call_original.h"
#include "runtime/binding/guest_hook.h"
#include "runtime/log/log.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"

namespace mods {

MenuScriptPatches& MenuScriptPatchState() {
  static MenuScriptPatches state;
  return state;
}

namespace {

constexpr uint32_t kListDescriptorOffset = 52, kListKindOffset = 4;
constexpr uint64_t kNotFoundLines = 10;
constexpr uint8_t kBranchOpcode = 0x99;

std::mutex g_patch_lock;
RateLimitedCounter g_no_cursor, g_no_keyboard, g_no_settings;

// Whether the remembered address p still passes a check of N bytes.
template <size_t N>
bool Passes(uint32_t p, bool (*check)(std::span<const uint8_t, N>)) {
  std::array<uint8_t, N> bytes;
  return p != 0 && PeekGuestBytes(p, bytes.data(), N) && check(bytes);
}

void PatchBranch(uint32_t m, uint32_t target) {
  GuestToHost(m)[0] = kBranchOpcode;
  StoreBE32(GuestToHost(PatchedBranchWordAddress(m)), PatchedBranchWord(m, target));
}

void PatchCursorScript(MenuScriptPatches& s, uint32_t kind) {
  uint32_t& entry = s.cursor_script_by_kind[kind];
  if (Passes<kCursorCheckBytes>(entry, &CursorScriptPatched)) return;
  entry = 0;
  for (uint32_t m : FindMenuScript(kCursorScript)) {
    const bool held = std::any_of(s.cursor_script_by_kind.begin(), s.cursor_script_by_kind.end(),
                                  [&](const auto& e) { return e.second == m; });
    if (held) {
      entry = m;
      continue;
    }
    const uint32_t script = BuildHighlightScript(m + kCursorContinuation, nullptr);
    if (script == 0) continue;
    PatchBranch(m, script);
    Log("game mods: the cursor's script at %08X asks ours at %08X", m, script);
    entry = m;
  }
  // Both lists may use one cursor script: one that the other list's patch
  // already leads to our script no longer matches, and is this list's too.
  for (const auto& [other, m] : s.cursor_script_by_kind) {
    if (entry != 0) break;
    if (other != kind && Passes<kCursorCheckBytes>(m, &CursorScriptPatched)) entry = m;
  }
  if (entry == 0 && g_no_cursor.Allow(kNotFoundLines)) {
    Log("game mods: no cursor script found; the arenas have no picture");
  }
}

void RaiseKeyboardLimit(MenuScriptPatches& s) {
  if (Passes<kKeyboardCheckBytes>(s.keyboard_script, &KeyboardScriptRaised)) return;
  s.keyboard_script = 0;
  for (uint32_t m : FindMenuScript(kKeyboardScript)) {
    GuestToHost(m)[kKeyboardLimitOffset] = kRaisedKeyboardLimit;
    s.keyboard_script = m;
    Log("game mods: high school names may have %d characters (script at %08X)", kRaisedKeyboardLimit, m);
  }
  if (s.keyboard_script == 0 && g_no_keyboard.Allow(kNotFoundLines)) {
    Log("game mods: no high school keyboard script found; names stay at 17 characters");
  }
}

void PatchPlayerCreatorScript(MenuScriptPatches& s) {
  if (Passes<kPlayerCreatorCheckBytes>(s.player_creator_script, &PlayerCreatorScriptPatched)) return;
  s.player_creator_script = 0;
  for (uint32_t m : FindMenuScript(kPlayerCreatorScript)) {
    if (s.player_host_script == 0) {
      uint32_t slot = 0;
      s.player_host_script = BuildHighlightScript(0, &slot);
      if (s.player_host_script == 0) continue;  // tried again at the next match
      s.player_setting_slot = slot;
    }
    PatchBranch(m, s.player_host_script);
    s.player_creator_script = m;
    PlayerScriptSettingSlot.exchange(s.player_setting_slot);
    Log("game mods: the player creator's input script at %08X asks ours at %08X", m, s.player_host_script);
    break;
  }
}

void PatchSettingsScript(MenuScriptPatches& s) {
  if (Passes<kSettingsCheckBytes>(s.settings_script, &SettingsScriptPatched)) return;
  s.settings_script = 0;
  for (uint32_t m : FindMenuScript(kSettingsScript)) {
    std::array<uint8_t, kSettingsCheckBytes> bytes;
    if (!PeekGuestBytes(m, bytes.data(), kSettingsCheckBytes) || !SettingsMatchUsable(m, bytes)) continue;
    const uint32_t block = BuildKeyboardScript(m);
    if (block == 0) continue;
    StoreBE32(GuestToHost(m + kSettingsBranchWord), block - (m + kSettingsBranchWord + 4));
    s.settings_script = m;
    Log("game mods: the settings page's script at %08X asks ours at %08X", m, block);
  }
  if (s.settings_script == 0 && g_no_settings.Allow(kNotFoundLines)) {
    Log("game mods: no settings page script found; Custom Initial can't be typed");
  }
}

}  // namespace

void PatchMenuScripts(uint32_t kind) {
  if (kind != kCustomSchoolPage && kind != kSecondSchoolPage) return;
  std::lock_guard<std::mutex> hold(g_patch_lock);
  MenuScriptPatches& s = MenuScriptPatchState();
  PatchCursorScript(s, kind);
  if (kind == kSecondSchoolPage) {
    RaiseKeyboardLimit(s);
    PatchPlayerCreatorScript(s);
  } else {
    PatchSettingsScript(s);
  }
}

}  // namespace mods

GUEST_HOOK(MenuScriptPatchHook, 0x82268FC0) {
  const uint32_t descriptor = mods::PeekGuestWord(mods::HookArg(ctx, 3) + mods::kListDescriptorOffset);
  if (descriptor != 0) mods::PatchMenuScripts(mods::PeekGuestWord(descriptor + mods::kListKindOffset));
  CallOriginal<2>(ctx, base);
}
