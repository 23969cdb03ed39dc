/*
 * Holds the byte patterns of four menu scripts and tells, from the raw bytes at an address,
 * whether a script there already carries its patch. The patched checks compare bytes that a patch
 * leaves alone with the pattern, and test the place that it changes: a branch opcode, a limit byte
 * or a branch word. SettingsMatchUsable answers the opposite question and accepts only a script
 * whose branch word is still the game's. Nothing here keeps state, and the fixed-length spans make
 * the caller supply every byte that a check reads.
 */
#include "mods/menu_scripts/script_patterns.h"

#include <algorithm>
#include <cstring>

namespace mods {

namespace {

constexpr uint8_t kCursor[] = {0xae, 0x01, 0xaf, 0x03, 0xaf, 0x04, 0xaf, 0x05, 0xaf, 0x06, 0xaf, 0x69, 0xa2, 0x73,
                               0x47, 0xb9, 0x02, 0xaf, 0x6f, 0x47, 0x26, 0xb9, 0x02, 0xaf, 0x6f, 0xaf, 0x6b, 0x5a,
                               0x59, 0x59, 0xb9, 0x01, 0xa2, 0x41, 0x52, 0xa2, 0x42, 0x52, 0xb2, 0x74};
constexpr uint8_t kKeyboard[] = {0xb5, 0x03, 0x5a, 0xb9, 0x02, 0xb2, 0x96, 0xb5, 0x11, 0x5a, 0xb9, 0x02, 0xb2, 0x97,
                                 0x00, 0x00, 0xae, 0x01, 0xaf, 0x03, 0xaf, 0x04, 0xaf, 0x05, 0xaf, 0x06, 0xaf};
constexpr uint8_t kPlayerCreator[] = {0xae, 0x01, 0xaf, 0x03, 0xaf, 0x04, 0xaf, 0x05, 0xaf, 0x06, 0xaf, 0x07,
                                      0xaf, 0x0b, 0xa2, 0x70, 0x47, 0x59, 0xb9, 0x02, 0xa2, 0x71, 0x52, 0x47,
                                      0x26, 0xb9, 0x02, 0x5a, 0xb9, 0x01, 0xb2, 0x6f, 0x73, 0x3e};
constexpr uint8_t kSettings[] = {0xb9, 0x02, 0xaf, 0x80, 0x87, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xae, 0x01,
                                 0xaf, 0x1e, 0xaf, 0x1f, 0xaf, 0x81, 0xaf, 0x82, 0x66, 0x9d, 0x00, 0x00, 0x00};
static_assert(sizeof(kCursor) == 40 && sizeof(kKeyboard) == 27 && sizeof(kPlayerCreator) == 34 &&
              sizeof(kSettings) == 27);
static_assert(kKeyboard[kKeyboardLimitOffset] == kKeyboardLimit);
// What follows the settings pattern up to its branch word.
constexpr uint8_t kSettingsBranch[] = {0x08, 0x99, 0x00, 0x00, 0x00};
// 27 + 5 = 32: the branch opcode, second of the five bytes, lies at +28 and its word at +32.
static_assert(sizeof(kSettings) + sizeof(kSettingsBranch) == kSettingsBranchWord);

constexpr uint8_t kBranchOpcode = 0x99;

// Guest words are big-endian: 00 00 00 1A gives 26. The casts come before the shifts so that a
// first byte of 0x80 or more does not shift into the sign of an int.
uint32_t Word(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The offsets count from the start of both sequences, and `to` is exclusive, so both must hold at
// least `to` bytes.
bool Same(const uint8_t* at, std::span<const uint8_t> pattern, size_t from, size_t to) {
  return std::equal(at + from, at + to, pattern.begin() + from);
}

}  // namespace

const std::span<const uint8_t> kCursorScript{kCursor};
const std::span<const uint8_t> kKeyboardScript{kKeyboard};
const std::span<const uint8_t> kPlayerCreatorScript{kPlayerCreator};
const std::span<const uint8_t> kSettingsScript{kSettings};

// Bytes 1 to 20 are not compared, because the patch puts its branch word among them: at +4 for an
// aligned script, at +1 for an address ending in 3.
bool CursorScriptPatched(std::span<const uint8_t, kCursorCheckBytes> at) {
  return at[0] == kBranchOpcode && Same(at.data(), kCursorScript, kCursorContinuation, sizeof(kCursor));
}

bool KeyboardScriptRaised(std::span<const uint8_t, kKeyboardCheckBytes> at) {
  return Same(at.data(), kKeyboardScript, 0, kKeyboardLimitOffset) && at[kKeyboardLimitOffset] == kRaisedKeyboardLimit;
}

bool PlayerCreatorScriptPatched(std::span<const uint8_t, kPlayerCreatorCheckBytes> at) {
  return at[0] == kBranchOpcode && Same(at.data(), kPlayerCreatorScript, 25, sizeof(kPlayerCreator));
}

// Any word other than 26 counts as ours, so the check holds wherever our script was placed.
bool SettingsScriptPatched(std::span<const uint8_t, kSettingsCheckBytes> at) {
  return Same(at.data(), kSettingsScript, 0, sizeof(kSettings)) &&
         std::equal(std::begin(kSettingsBranch), std::end(kSettingsBranch), at.data() + sizeof(kSettings)) &&
         Word(at.data() + kSettingsBranchWord) != kSettingsBranchOffset;
}

// The word of a branch at +28 lies at +32 only for an aligned script. At 0x1002 the opcode would
// be at 0x101E and its word at 0x1020, which is +30.
bool SettingsMatchUsable(uint32_t address, std::span<const uint8_t, kSettingsCheckBytes> at) {
  return address % 4 == 0 && Word(at.data() + kSettingsBranchWord) == kSettingsBranchOffset;
}

}  // namespace mods
