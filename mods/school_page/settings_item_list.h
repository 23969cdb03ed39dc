// The items the school pages show: the game's own items with the host's
// settings placed among them. A list stands for the game's first `base`
// items; the game's items beyond those follow it unchanged.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "mods/school_page/settings_rows.h"

namespace mods {

constexpr uint32_t kCustomSchoolPage = 8;
constexpr uint32_t kSecondSchoolPage = 5;
constexpr uint32_t kCustomPageBase = 7;
constexpr uint32_t kSecondPageItems = 57;

struct SettingsItem {
  uint32_t game_index = 0;
  const SettingsRow* row = nullptr;  // nullptr: the game's own item
};

struct SettingsItemList {
  std::vector<SettingsItem> items;
  uint32_t base = 0;
};

// The custom school page's 17 items (the game's item 2 is not shown).
SettingsItemList CustomPageItems();
// The second page's items from the setting id of each of the game's 57 items.
SettingsItemList SecondPageItems(std::span<const uint32_t> item_settings);

// The number of items shown when the game has `game_count`.
uint32_t ShownItemCount(const SettingsItemList& list, uint32_t game_count);
// Item i of the page: the entry of the list, or the game's item past the list.
SettingsItem ShownItem(const SettingsItemList& list, uint32_t i);

}  // namespace mods
