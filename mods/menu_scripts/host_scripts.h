// The host's scripts that the patched menu scripts branch into: the
// highlight script of the school lists' cursor and of the player creator
// (it shows the custom school's stadium and logo as the parts "mcArena" and
// "mcSchoolLogo"), and the settings page's keyboard for the Custom Initial.
#pragma once
#include <cstdint>

namespace mods {

constexpr uint32_t kHighlightBlockBytes = 2048, kKeyboardBlockBytes = 512;
// The picture values the parts get; the picture hook turns them into the
// school's stadium and logo.
constexpr uint32_t kArenaPictureValue = 0x7A7E, kLogoPictureValue = 0x7A7F;
// The setting item whose text the keyboard asks for (Show Name).
constexpr uint32_t kShowNameItem = 88;
// The keyboard's way out leads where the replaced branch led: m + 36 + 26.
constexpr uint32_t kSettingsScriptExit = 62;

// continuation != 0: the cursor variant, which branches back there at its
// end. continuation == 0: the player creator variant, which returns, and
// whose 16-bit setting operand's guest address goes to *slot. Answers the
// guest address of a new runtime-heap block of block_bytes holding the
// script, 0 when it didn't fit ("game mods: the highlight script is too
// long") or there was no room.
uint32_t BuildHighlightScript(uint32_t continuation, uint32_t* slot, uint32_t block_bytes = kHighlightBlockBytes);

// The keyboard script for the settings page script matched at `match`, in
// a new runtime-heap block of block_bytes; 0 when it didn't fit ("game mods:
// the keyboard script is too long") or there was no room.
uint32_t BuildKeyboardScript(uint32_t match, uint32_t block_bytes = kKeyboardBlockBytes);

}  // namespace mods
