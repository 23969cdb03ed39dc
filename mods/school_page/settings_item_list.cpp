/*
 * Builds each page's list by placing host rows beside the game's items, then answers how many
 * items show and which one sits at an index. Each builder sets base to the number of game items
 * its list stands for, and both lookups use it to carry on with the game's items where the list
 * ends.
 */
#include "mods/school_page/settings_item_list.h"

namespace mods {

namespace {

SettingsItem Host(uint32_t setting, uint32_t game_index) { return {game_index, RowForSetting(setting)}; }

}  // namespace

SettingsItemList CustomPageItems() {
  SettingsItemList list;
  list.base = kCustomPageBase;
  list.items = {{0, nullptr}, {1, nullptr}};
  for (uint32_t s : {80u, 81u, 82u, 88u, 78u, 87u, 86u, 83u}) list.items.push_back(Host(s, 1));
  list.items.push_back({3, nullptr});
  list.items.push_back(Host(84, 1));
  for (uint32_t g : {4u, 5u, 6u}) list.items.push_back({g, nullptr});
  list.items.push_back(Host(12, 1));
  list.items.push_back(Host(85, 1));
  return list;
}

SettingsItemList SecondPageItems(std::span<const uint32_t> item_settings) {
  SettingsItemList list;
  list.base = kSecondPageItems;
  for (uint32_t a = 0; a < kSecondPageItems; ++a) {
    // A span shorter than 57 reads as setting 0 past its end, so those items get no host rows.
    const uint32_t s = a < item_settings.size() ? item_settings[a] : 0;
    if (s == 25) {
      list.items.push_back(Host(86, a));
      list.items.push_back(Host(83, a));
    }
    list.items.push_back({a, nullptr});
    if (s == 25) list.items.push_back(Host(84, a));
    if (s == 11)
      for (uint32_t r : {80u, 81u, 82u}) list.items.push_back(Host(r, a));
    if (s == 12) list.items.push_back(Host(85, a));
  }
  return list;
}

uint32_t ShownItemCount(const SettingsItemList& list, uint32_t game_count) {
  return game_count + static_cast<uint32_t>(list.items.size()) - list.base;
}

SettingsItem ShownItem(const SettingsItemList& list, uint32_t i) {
  const uint32_t n = static_cast<uint32_t>(list.items.size());
  if (i < n) return list.items[i];
  // Past the custom page's 17 entries with base 7, index 17 gives 17 - 17 + 7, the game's item 7.
  return {i - n + list.base, nullptr};
}

}  // namespace mods
