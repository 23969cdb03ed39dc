// The item hooks on synthetic pages of both kinds, with stand-in bodies that
// answer the game's own items: the count grows by the host rows, host items
// answer here, and the game's items reach its body by their own index.
#include <gtest/gtest.h>

#include <cstring>

#include "mods/school_page/school_page_lists.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "tests/support/guest_scratch.h"
#include "tests/support/standin_in_process.h"

namespace hooks {
void SettingsListCountHook(PPCContext&, uint8_t*);
void SettingsListItemHook(PPCContext&, uint8_t*);
void SettingsListIdHook(PPCContext&, uint8_t*);
void SettingsListFlagHook(PPCContext&, uint8_t*);
void SettingsListNameHook(PPCContext&, uint8_t*);
void SettingsListHelpHook(PPCContext&, uint8_t*);
}  // namespace hooks

namespace {

// Tests raise this to add items on the game's side, and SetUp puts it back to 7.
uint32_t g_game_items = 7;
// The flag body always answers 0, so the item it received is noted here to show that the index was
// translated.
uint32_t g_seen_item = 0;

// The game's bodies: the count, and an item's setting id (1000 + item), its
// per-item value (2000 + item), flag (0) and label ("game N").
void GameCount(PPCContext& ctx, uint8_t*) { ctx.r3 = g_game_items; }
// Adding 1000 keeps the game's ids apart from the host's, which lie below 100, and lets a test
// read the game's item index from the answer.
void GameItem(PPCContext& ctx, uint8_t*) { ctx.r3 = 1000 + static_cast<uint32_t>(ctx.r4); }
void GameValue(PPCContext& ctx, uint8_t*) { ctx.r3 = 2000 + static_cast<uint32_t>(ctx.r4); }
void GameFlag(PPCContext& ctx, uint8_t*) {
  g_seen_item = static_cast<uint32_t>(ctx.r4);
  ctx.r3 = 0;
}
void GameLabel(PPCContext& ctx, uint8_t*) {
  std::snprintf(reinterpret_cast<char*>(GuestToHost(static_cast<uint32_t>(ctx.r5))), 32, "game %u",
                static_cast<uint32_t>(ctx.r4));
}

class SettingsItemHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    standin_ = testkit::BindStandinInProcess();
    ASSERT_NE(standin_, nullptr);
    standin_->set_body(42, &GameCount);
    standin_->set_body(32, &GameItem);
    standin_->set_body(33, &GameValue);
    standin_->set_body(34, &GameFlag);
    standin_->set_body(35, &GameLabel);
    standin_->set_body(36, &GameLabel);
    // The second page's item setting ids: item 3 is the uniform style (25).
    ASSERT_TRUE(CommitGuestMemory(mods::kSecondPageItemSettings & ~0xFFFu, 0x1000));
    // The second page's host rows are placed around the item whose setting is 25, so exactly one
    // word has it. The other 56 share a different id.
    for (uint32_t a = 0; a < 57; ++a) StoreBE32(GuestToHost(mods::kSecondPageItemSettings + 4 * a), a == 3 ? 25 : 40);
    for (uint32_t kind : {8u, 5u, 6u}) {
      pages_[kind] = testkit::GuestScratch(1024);
      StoreBE32(GuestToHost(pages_[kind] + 4), kind);
    }
    buffer_ = testkit::GuestScratch(256);
    ctx_ = testkit::MakeGuestContext();
    g_game_items = 7;
  }
  void TearDown() override {
    for (int n : {42, 32, 33, 34, 35, 36}) standin_->set_body(n, nullptr);
  }
  // r4 is set for each question because the hooks replace it with the game's own index. The return
  // value means something only for hooks that answer in r3; label and help write to the buffer.
  uint32_t Ask(void (*hook)(PPCContext&, uint8_t*), uint32_t kind, uint32_t item) {
    ctx_.r3 = pages_[kind];
    ctx_.r4 = item;
    ctx_.r5 = buffer_;
    hook(ctx_, GuestBase());
    return static_cast<uint32_t>(ctx_.r3);
  }
  std::string Label(void (*hook)(PPCContext&, uint8_t*), uint32_t kind, uint32_t item) {
    // Clearing the buffer first makes a hook that writes nothing give an empty string, not the
    // label before it.
    std::memset(GuestToHost(buffer_), 0, 256);
    Ask(hook, kind, item);
    return testkit::ReadGuestCString(buffer_);
  }

  const testkit::StandinInProcess* standin_ = nullptr;
  // Indexed by page kind, so nine places are needed to reach kind 8. Only 5, 6 and 8 are filled.
  uint32_t pages_[9] = {};
  uint32_t buffer_ = 0;
  PPCContext ctx_{};
};

TEST_F(SettingsItemHooks, CustomPageShowsTheHostRowsAmongTheGamesItems) {
  // Seven items of the game and ten host rows.
  EXPECT_EQ(Ask(hooks::SettingsListCountHook, 8, 0), 17u);
  EXPECT_EQ(Ask(hooks::SettingsListItemHook, 8, 0), 1000u);
  EXPECT_EQ(Ask(hooks::SettingsListItemHook, 8, 2), 80u);
  EXPECT_EQ(Ask(hooks::SettingsListItemHook, 8, 10), 1003u) << "item 10 is the game's item 3";
  EXPECT_EQ(Ask(hooks::SettingsListItemHook, 8, 16), 85u);
  EXPECT_EQ(Ask(hooks::SettingsListFlagHook, 8, 5), 1u);
  EXPECT_EQ(Ask(hooks::SettingsListFlagHook, 8, 12), 0u);
  // Shown item 12 reached the game as its item 4.
  EXPECT_EQ(g_seen_item, 4u);
  // Item 5 is a host row, yet this question still goes to the game, with the game index the row
  // carries, here 1.
  EXPECT_EQ(Ask(hooks::SettingsListIdHook, 8, 5), 2001u) << "the per-item value always comes from the game";
  EXPECT_EQ(Label(hooks::SettingsListNameHook, 8, 5), "Show Name");
  EXPECT_EQ(Label(hooks::SettingsListNameHook, 8, 13), "game 5");
  EXPECT_EQ(Label(hooks::SettingsListHelpHook, 8, 9), "Choose whether the logo is on both sides of the helmet.");
  // The list was laid out for seven items. One more makes the count 18 and must not move the rows
  // already placed.
  g_game_items = 8;
  EXPECT_EQ(Ask(hooks::SettingsListCountHook, 8, 0), 18u);
  EXPECT_EQ(Ask(hooks::SettingsListItemHook, 8, 17), 1007u) << "the game's eighth item follows the list";
}

TEST_F(SettingsItemHooks, SecondPageWrapsTheUniformStyle) {
  g_game_items = 57;
  // The game's 57 items and three host rows.
  EXPECT_EQ(Ask(hooks::SettingsListCountHook, 5, 0), 60u);
  // Rows 86 and 83 come before the game's item 3 and row 84 after it, so the game's item 4 moves
  // from place 4 to place 7.
  const uint32_t expected[] = {1002, 86, 83, 1003, 84, 1004};
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(Ask(hooks::SettingsListItemHook, 5, 2 + i), expected[i]) << i;
  EXPECT_EQ(Label(hooks::SettingsListNameHook, 5, 3), "Helmet Style");
  // Place 4 is the host row for setting 83, and its per-item value is that of the game's item 3,
  // next to which it stands.
  EXPECT_EQ(Ask(hooks::SettingsListIdHook, 5, 4), 2003u);
}

TEST_F(SettingsItemHooks, OtherPagesAreTheGamesAlone) {
  // There is no host list for kind 6, so count and item index pass through unchanged.
  EXPECT_EQ(Ask(hooks::SettingsListCountHook, 6, 0), 7u);
  EXPECT_EQ(Ask(hooks::SettingsListItemHook, 6, 5), 1005u);
  EXPECT_EQ(Label(hooks::SettingsListNameHook, 6, 2), "game 2");
}

}  // namespace
