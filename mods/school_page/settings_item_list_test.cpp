// The school pages' item lists: where the host settings sit among the game's
// items and how the items past the list reach the game's.
#include "mods/school_page/settings_item_list.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Folds an item into one number for the expected arrays: a host row gives its setting id, a game
// item 1000 plus its index. The table's ids stay far below 1000, so the two kinds can't be
// mistaken for each other.
uint32_t SettingOf(const mods::SettingsItem& item) { return item.row ? item.row->setting : 1000 + item.game_index; }

TEST(SettingsRows, HoldTheElevenSettingsInOrder) {
  const uint32_t order[] = {88, 78, 87, 86, 12, 80, 81, 82, 83, 84, 85};
  for (size_t i = 0; i < std::size(order); ++i) EXPECT_EQ(mods::SettingsRows[i].setting, order[i]);
  EXPECT_STREQ(mods::RowForSetting(12)->label, "Stadium");
  EXPECT_STREQ(mods::RowForSetting(88)->help,
               "Choose what the front of the jersey shows. For Custom Initial, press A to type up to 4 characters.");
  // The second page places rows around setting 25, but that id has no row of its own.
  EXPECT_EQ(mods::RowForSetting(25), nullptr);
  for (const mods::SettingsRow& row : mods::SettingsRows) {
    // strlen leaves out the terminator, so a label fits in 32 bytes with it and a help text in
    // 129.
    EXPECT_LT(std::strlen(row.label), 32u) << row.setting;
    EXPECT_LT(std::strlen(row.help), 129u) << row.setting;
  }
}

TEST(SettingsItemList, CustomPageShowsSeventeenItemsForTheGamesSeven) {
  const mods::SettingsItemList list = mods::CustomPageItems();
  const uint32_t expected[] = {1000, 1001, 80, 81, 82, 88, 78, 87, 86, 83, 1003, 84, 1004, 1005, 1006, 12, 85};
  ASSERT_EQ(list.items.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(SettingOf(list.items[i]), expected[i]) << i;
  for (const mods::SettingsItem& item : list.items) {
    if (item.row) {
      EXPECT_EQ(item.game_index, 1u);
    }
  }
  EXPECT_EQ(mods::ShownItemCount(list, 7), 17u);
  // One more game item adds one shown item: 8 + 17 - 7 = 18.
  EXPECT_EQ(mods::ShownItemCount(list, 8), 18u);
  EXPECT_EQ(mods::ShownItem(list, 10).game_index, 3u);
  EXPECT_EQ(mods::ShownItem(list, 10).row, nullptr);
  EXPECT_EQ(mods::ShownItem(list, 17).game_index, 7u) << "the game's eighth item follows the list";
  EXPECT_EQ(mods::ShownItem(list, 17).row, nullptr);
}

TEST(SettingsItemList, SecondPagePlacesRowsAroundTheirGameItems) {
  // The filler 40 matches none of the settings that bring in rows, so the three ids set below
  // account for each added row.
  std::vector<uint32_t> settings(57, 40);
  settings[3] = 25;
  settings[10] = 11;
  settings[56] = 12;
  const mods::SettingsItemList list = mods::SecondPageItems(settings);
  EXPECT_EQ(list.base, 57u);
  // Setting 25 adds two rows before its item and one after, 11 adds three after, and 12 adds one
  // after, which makes 64.
  ASSERT_EQ(list.items.size(), 57u + 3 + 3 + 1);
  // Items 0..2 are the game's, then Helmet Style and Helmet Logo, item 3, Shoulder Logo.
  const uint32_t around25[] = {1002, 86, 83, 1003, 84, 1004};
  // The start at 2 takes in the neighbours on both sides, so a row placed beside the wrong item
  // would show.
  for (size_t i = 0; i < std::size(around25); ++i) EXPECT_EQ(SettingOf(list.items[2 + i]), around25[i]) << i;
  for (size_t i = 3; i < 6; ++i) EXPECT_EQ(list.items[i].game_index, 3u);
  // Item 10 is at 13 (three rows before it), the logo rows after it.
  const uint32_t around11[] = {1010, 80, 81, 82, 1011};
  for (size_t i = 0; i < std::size(around11); ++i) EXPECT_EQ(SettingOf(list.items[13 + i]), around11[i]) << i;
  EXPECT_EQ(SettingOf(list.items.back()), 85u);
  EXPECT_EQ(list.items.back().game_index, 56u);
  // The list's 64 entries replace 57 items, so 60 becomes 60 + 64 - 57 = 67, and index 64 is the
  // first one past the list.
  EXPECT_EQ(mods::ShownItemCount(list, 60), 67u);
  EXPECT_EQ(mods::ShownItem(list, 64).game_index, 57u);
}

}  // namespace
