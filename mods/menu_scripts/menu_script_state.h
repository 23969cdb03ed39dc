// What the menu-script patches remember for the process: where each patched
// script lies (0: none) and the player creator's host script, built once.
#pragma once
#include <cstdint>
#include <map>

namespace mods {

struct MenuScriptPatches {
  // List kind -> the cursor script patched for it.
  std::map<uint32_t, uint32_t> cursor_script_by_kind;
  uint32_t keyboard_script = 0, settings_script = 0, player_creator_script = 0;
  uint32_t player_host_script = 0, player_setting_slot = 0;
};

MenuScriptPatches& MenuScriptPatchState();

// The patches for a list of this kind (8 and 5; others change nothing).
void PatchMenuScripts(uint32_t kind);

}  // namespace mods
