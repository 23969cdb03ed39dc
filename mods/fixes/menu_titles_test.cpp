// MenuTitlesHook (slot 326) on synthetic menu objects: the titles are laid
// out again (the game's body 19) once the same menu is shown with more
// letters loaded, and every call stamps the quit prompt's main-menu time.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/hook_slots.h"
#include "services/xam/input/input_gamepad.h"
#include "services/xam/input/quit_prompt.h"
#include "services/xam/test_support/fake_input_devices.h"
#include "tests/standin_game/standin_layout.h"
#include "tests/support/log_capture.h"

namespace {

using testkit::W32;
constexpr uint32_t kNotLoaded = 0xBF800000;  // -1.0f

// A menu object: shown byte, layout value, letter count and records.
struct Menu {
  uint32_t at = testkit::GuestScratch(1100);
  uint32_t letters[151];
  explicit Menu(int32_t layout_value) {
    W32(at + 364, static_cast<uint32_t>(layout_value));
    GuestToHost(at)[368] = 1;
    for (uint32_t i = 0; i < 151; ++i) {
      letters[i] = testkit::GuestScratch(152);
      W32(letters[i] + 148, kNotLoaded);
      W32(at + 492 + 4 * i, letters[i]);
    }
  }
  void Count(uint32_t n) { W32(at + 408, n); }
  void Load(uint32_t i) { W32(letters[i] + 148, 0x3F800000); }
  void Show(bool shown) { GuestToHost(at)[368] = shown ? 1 : 0; }
};

// The layout's runs and what it was handed.
int g_layouts = 0;
uint64_t g_layout_r1 = 0, g_layout_r3 = 0;
double g_layout_f1 = 0;
void LayoutBody(PPCContext& ctx, uint8_t*) {
  ++g_layouts;
  g_layout_r1 = ctx.r1;
  g_layout_r3 = ctx.r3;
  g_layout_f1 = ctx.f[1];
  ctx.r3 = 0x5555;  // the caller's context must not see this
}

class MenuTitles : public testkit::HookSlots {
 protected:
  void SetUp() override {
    HookSlots::SetUp();
    SetBody(19, &LayoutBody);
    g_layouts = 0;
    Menu hidden(0);  // starts every test from a hidden menu
    hidden.Show(false);
    Show(hidden);
  }
  // Shows the menu once; answers whether the titles were laid out again.
  bool Show(const Menu& m) {
    const int before = g_layouts;
    EXPECT_EQ(Call(326, m.at), standin::kBodyAnswer + 20);
    return g_layouts > before;
  }
};

TEST_F(MenuTitles, MoreLettersOnTheSameMenuLayTheTitlesOutOnce) {
  testkit::LogCapture log;
  Menu a(-7), b(3);
  a.Count(4);
  a.Load(0);
  a.Load(2);
  EXPECT_FALSE(Show(a));  // the first sight of a menu
  EXPECT_FALSE(Show(a));  // the same count
  a.Load(3);
  const uint64_t r1 = ctx_.r1;
  EXPECT_TRUE(Show(a));
  EXPECT_EQ(g_layout_r1, r1 - 256);
  EXPECT_EQ(g_layout_r3, a.at);
  EXPECT_EQ(g_layout_f1, -7.0);
  EXPECT_EQ(ctx_.r1, r1);
  EXPECT_EQ(log.Count("menu titles: laid out again, 3 letters loaded"), 1u);
  EXPECT_FALSE(Show(a));  // nothing new

  // Another menu with more letters is a first sight; back to the first one too.
  b.Count(10);
  for (uint32_t i = 0; i < 10; ++i) b.Load(i);
  EXPECT_FALSE(Show(b));
  a.Load(1);
  EXPECT_FALSE(Show(a));

  // A hidden menu forgets the last one.
  a.Show(false);
  EXPECT_FALSE(Show(a));
  a.Show(true);
  EXPECT_FALSE(Show(a));
  EXPECT_EQ(g_layouts, 1);
}

TEST_F(MenuTitles, OnlyTheFirst150RecordsAndOnlyLoadedLettersCount) {
  testkit::LogCapture log;
  Menu m(0);
  m.Count(151);
  for (uint32_t i = 0; i < 150; ++i) m.Load(i);
  EXPECT_FALSE(Show(m));
  m.Load(150);  // past the first 150
  EXPECT_FALSE(Show(m));
  // A record address of 0 counts as not loaded; putting it back counts again.
  W32(m.at + 492 + 4 * 5, 0);
  EXPECT_FALSE(Show(m));
  W32(m.at + 492 + 4 * 5, m.letters[5]);
  EXPECT_TRUE(Show(m));
  EXPECT_EQ(log.Count("menu titles: laid out again, 150 letters loaded"), 1u);
}

TEST_F(MenuTitles, EveryCallStampsTheMainMenuTime) {
  FakeInputDevices devices;
  Menu m(0);
  m.Show(false);  // hidden menus stamp too
  const uint64_t start = devices.now_ms;
  // A BACK press within 500 ms of a stamp starts the quit prompt's hold, so
  // the game doesn't see it; later it passes through.
  auto back_hidden_at = [&](uint64_t ms) {
    devices.now_ms = start + ms;
    XINPUT_GAMEPAD pad{};
    pad.buttons = pad_button::kBack;
    QuitPromptFilter(pad);
    const bool hidden = (pad.buttons & pad_button::kBack) == 0;
    devices.now_ms += 100;
    XINPUT_GAMEPAD released{};
    QuitPromptFilter(released);
    return hidden;
  };
  devices.now_ms = start;
  Show(m);
  EXPECT_TRUE(back_hidden_at(100));
  EXPECT_FALSE(back_hidden_at(5000));
  devices.now_ms = start + 6000;
  Show(m);
  EXPECT_TRUE(back_hidden_at(6100));
  EXPECT_FALSE(QuitPromptIsOpen());
}

}  // namespace
