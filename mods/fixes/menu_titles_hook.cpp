// The game lays a menu's titles out before their letters are loaded, and
// never again: when the same menu is shown with more letters loaded than the
// last time, the titles are laid out once more. Every run of the menu's
// routine also stamps the main-menu time for the quit prompt.
#include <algorithm>
#include <atomic>

#include "mods/hooks/hook_registers.h"
#include "runtime/binding/call_original.h"
#include "runtime/binding/guest_hook.h"
#include "runtime/log/log.h"
#include "services/game_fixes/guest_words.h"
#include "services/xam/input/quit_prompt.h"

namespace {

constexpr uint32_t kLayoutValueOffset = 364;  // i32 handed to the layout
constexpr uint32_t kShownOffset = 368;        // u8, non-zero while shown
constexpr uint32_t kLetterCountOffset = 408;
constexpr uint32_t kLettersOffset = 492;      // letter record addresses
constexpr uint32_t kMaxLetters = 150;
constexpr uint32_t kLetterFloatOffset = 148;  // -1.0 until the letter is loaded
constexpr uint32_t kNotLoaded = 0xBF800000;
constexpr uint32_t kLayoutFrame = 256;

// The last menu seen and the letters counted for it.
std::atomic<uint32_t> g_last_menu{0};
std::atomic<uint32_t> g_last_count{0};

uint32_t LoadedLetters(uint32_t menu) {
  const uint32_t count = std::min(fixes::Read32OrZero(menu + kLetterCountOffset), kMaxLetters);
  uint32_t loaded = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t letter = fixes::Read32OrZero(menu + kLettersOffset + 4 * i);
    uint32_t bits = kNotLoaded;
    if (letter != 0 && fixes::Read32(letter + kLetterFloatOffset, bits) && bits != kNotLoaded) ++loaded;
  }
  return loaded;
}

}  // namespace

GUEST_HOOK(MenuTitlesHook, 0x8246DF20) {
  const uint32_t menu = mods::HookArg(ctx, 3);
  CallOriginal<20>(ctx, base);
  QuitPromptMainMenuSeen();
  uint8_t shown = 0;
  if (!fixes::Read8(menu + kShownOffset, shown) || shown == 0) {
    g_last_menu.store(0, std::memory_order_relaxed);
    return;
  }
  const uint32_t loaded = LoadedLetters(menu);
  const uint32_t previous_menu = g_last_menu.exchange(menu, std::memory_order_relaxed);
  const uint32_t previous_count = g_last_count.exchange(loaded, std::memory_order_relaxed);
  if (menu != previous_menu || loaded <= previous_count) return;
  // The layout runs on a copy, its frame below the caller's.
  alignas(64) PPCContext layout = ctx;
  layout.r1 = ctx.r1 - kLayoutFrame;
  layout.r3 = menu;
  layout.f[1] = static_cast<double>(static_cast<int32_t>(fixes::Read32OrZero(menu + kLayoutValueOffset)));
  CallOriginal<19>(layout, base);
  Log("menu titles: laid out again, %u letters loaded", loaded);
}
