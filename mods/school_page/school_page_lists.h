// The item list of each school page kind, made on the first question from a
// page of that kind and kept for the process.
#pragma once
#include <cstdint>

#include "mods/school_page/settings_item_list.h"

namespace mods {

constexpr uint32_t kPageKindOffset = 4;
constexpr uint32_t kSecondPageItemSettings = 0x82074BD0;  // the game's 57 item setting ids

// The page's kind (its +4 word).
uint32_t SchoolPageKind(uint32_t page);
// The list of kind 8 or 5 (null for other kinds).
const SettingsItemList* SettingsItemLists(uint32_t kind);

}  // namespace mods
