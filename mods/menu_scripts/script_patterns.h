// The game's menu scripts that the modifications patch, by their exact
// bytes, and the checks that tell a remembered address still holds our
// patched copy.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace mods {

// The school lists' cursor script: its branch at 0 goes to our highlight
// script, which continues at +21.
extern const std::span<const uint8_t> kCursorScript;
// The high-school names' keyboard: the limit byte at +8 (17 characters).
extern const std::span<const uint8_t> kKeyboardScript;
// The player creator's input script: its branch at 0 goes to our script.
extern const std::span<const uint8_t> kPlayerCreatorScript;
// The settings page script: the branch at +28 (word at +32, 26) goes to our
// keyboard script instead.
extern const std::span<const uint8_t> kSettingsScript;

constexpr uint32_t kCursorContinuation = 21;
constexpr uint32_t kKeyboardLimitOffset = 8;
constexpr uint8_t kKeyboardLimit = 17, kRaisedKeyboardLimit = 32;
constexpr uint32_t kSettingsBranchWord = 32, kSettingsBranchOffset = 26;

// The bytes a check reads from the remembered address.
constexpr size_t kCursorCheckBytes = 40, kKeyboardCheckBytes = 9, kPlayerCreatorCheckBytes = 34,
                 kSettingsCheckBytes = 36;

bool CursorScriptPatched(std::span<const uint8_t, kCursorCheckBytes> at);
bool KeyboardScriptRaised(std::span<const uint8_t, kKeyboardCheckBytes> at);
bool PlayerCreatorScriptPatched(std::span<const uint8_t, kPlayerCreatorCheckBytes> at);
bool SettingsScriptPatched(std::span<const uint8_t, kSettingsCheckBytes> at);
// A settings pattern match counts only at an aligned address whose word at
// +32 is the game's 26.
bool SettingsMatchUsable(uint32_t address, std::span<const uint8_t, kSettingsCheckBytes> at);

// The branch a patch writes: byte m becomes the branch opcode, its word at
// the next aligned address (m & ~3) + 4 leads to target.
constexpr uint32_t PatchedBranchWordAddress(uint32_t m) { return (m & ~3u) + 4; }
constexpr uint32_t PatchedBranchWord(uint32_t m, uint32_t target) { return target - ((m & ~3u) + 8); }

}  // namespace mods
