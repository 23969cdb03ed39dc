// One frame of the custom school page's questions on its 17 items (label,
// help, value, option count and the text of the current option of each),
// through the hooks, beside the same 17 items' questions answered by the
// stand-in game's bodies alone (the work the hooks stand in the place of).
// The hooks' answers should stay within 3x of the bodies'.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "mods/school_page/school_page_guest.h"
#include "runtime/binding/call_original.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "tests/support/guest_scratch.h"
#include "tests/support/standin_in_process.h"

namespace hooks {
void SettingsListCountHook(PPCContext&, uint8_t*);
void SettingsListItemHook(PPCContext&, uint8_t*);
void SettingsListNameHook(PPCContext&, uint8_t*);
void SettingsListHelpHook(PPCContext&, uint8_t*);
void SettingValueHook(PPCContext&, uint8_t*);
void SchoolSettingHook351(PPCContext&, uint8_t*);
void SettingOptionTextHook(PPCContext&, uint8_t*);
}  // namespace hooks

namespace {

// The ten items beyond the game's seven are the host's rows. The page count also sets the length
// of the second benchmark's loop and the item rate of both, so it has to follow any change in the
// rows.
constexpr uint32_t kGameItems = 7, kPageItems = 17;
// The game's own items of the custom school page: their settings.
constexpr uint32_t kGameSettings[kGameItems] = {76, 77, 9, 25, 26, 67, 11};
// Guest address of the one option text, filled in by the Page constructor.
uint32_t g_text = 0;

// The game's bodies for its own items and settings.
void GameCount(PPCContext& ctx, uint8_t*) { ctx.r3 = kGameItems; }
// The remainder keeps any index inside the table of seven.
void GameItem(PPCContext& ctx, uint8_t*) { ctx.r3 = kGameSettings[static_cast<uint32_t>(ctx.r4) % kGameItems]; }
// This body serves for both label and help, so it writes at most 32 bytes, NUL included, in either
// role.
void GameLabel(PPCContext& ctx, uint8_t*) {
  std::snprintf(reinterpret_cast<char*>(GuestToHost(static_cast<uint32_t>(ctx.r5))), 32, "Game item %u",
                static_cast<uint32_t>(ctx.r4));
}
void GameValue(PPCContext& ctx, uint8_t*) { ctx.r3 = 1; }
void GameOptionCount(PPCContext& ctx, uint8_t*) { ctx.r3 = 4; }
void GameOptionText(PPCContext& ctx, uint8_t*) { ctx.r3 = g_text; }

// The set-up shared by both benchmarks. The constructor returns early when something is not
// available and leaves ready false, so each benchmark has to check that before its first question.
struct Page {
  const testkit::StandinInProcess* standin = nullptr;
  uint32_t page = 0, buffer = 0;
  alignas(64) PPCContext ctx{};
  bool ready = false;

  Page() {
    standin = testkit::BindStandinInProcess();
    if (!standin) return;
    // These bodies are never taken out again; they stay in place for the rest of the process, and
    // both benchmarks run against the same ones.
    standin->set_body(42, &GameCount);
    standin->set_body(32, &GameItem);
    standin->set_body(35, &GameLabel);
    standin->set_body(36, &GameLabel);
    standin->set_body(37, &GameValue);
    standin->set_body(45, &GameOptionCount);
    standin->set_body(38, &GameOptionText);
    g_text = testkit::GuestCString("Game option");
    if (!CommitGuestMemory(mods::kCustomSchoolRecordWord & ~0xFFFu, 0x1000)) return;
    const uint32_t record = testkit::GuestScratch(512);
    StoreBE32(GuestToHost(record + mods::kRecordShowName), 1);
    StoreBE32(GuestToHost(record + mods::kRecordSchool), 4);
    StoreBE32(GuestToHost(mods::kCustomSchoolRecordWord), record);
    page = testkit::GuestScratch(1024);
    // Kind 8 makes this the custom school page, the one that passes the page test for show name
    // and strengths too.
    StoreBE32(GuestToHost(page + 4), 8);
    buffer = testkit::GuestScratch(256);
    ctx = testkit::MakeGuestContext();
    ready = true;
  }
  // Takes hooks and CallOriginal alike, so both benchmarks pay the same cost for setting up the
  // registers. These are set each time because a call overwrites r3 with its answer.
  uint32_t Ask(PPCFunc* fn, uint32_t r4, uint32_t r5 = 0) {
    ctx.r3 = page;
    ctx.r4 = r4;
    ctx.r5 = r5;
    ctx.lr = 0;
    fn(ctx, GuestBase());
    return static_cast<uint32_t>(ctx.r3);
  }
};

Page& ThePage() {
  // Built on first use, so the binding happens when a benchmark runs and not during static
  // initialisation, and the second benchmark finds it ready.
  static Page page;
  return page;
}

void BM_SchoolPageFrameThroughTheHooks(benchmark::State& state) {
  Page& p = ThePage();
  if (!p.ready) return state.SkipWithError("the stand-in game did not bind");
  for (auto _ : state) {
    // The number of items comes from the hook itself, while the rate below uses the constant 17.
    // The two must agree for the rate to be right.
    const uint32_t items = p.Ask(&hooks::SettingsListCountHook, 0);
    for (uint32_t i = 0; i < items; ++i) {
      const uint32_t setting = p.Ask(&hooks::SettingsListItemHook, i);
      p.Ask(&hooks::SettingsListNameHook, i, p.buffer);
      p.Ask(&hooks::SettingsListHelpHook, i, p.buffer);
      // The value is used as the option for the text question, so the text measured is that of the
      // current option.
      const uint32_t value = p.Ask(&hooks::SettingValueHook, setting);
      // The answers are not used otherwise; this keeps the compiler from treating them as
      // unneeded.
      benchmark::DoNotOptimize(p.Ask(&hooks::SchoolSettingHook351, setting));
      benchmark::DoNotOptimize(p.Ask(&hooks::SettingOptionTextHook, setting, value));
    }
  }
  state.SetItemsProcessed(state.iterations() * kPageItems);
}
BENCHMARK(BM_SchoolPageFrameThroughTheHooks);

void BM_SchoolPageFrameByTheGamesBodies(benchmark::State& state) {
  Page& p = ThePage();
  if (!p.ready) return state.SkipWithError("the stand-in game did not bind");
  for (auto _ : state) {
    p.Ask(&CallOriginal<42>, 0);
    // The game has only seven items, so they are repeated to make 17: item 7 asks for item 0
    // again. That gives both benchmarks the same number of questions per frame.
    for (uint32_t i = 0; i < kPageItems; ++i) {
      const uint32_t setting = p.Ask(&CallOriginal<32>, i % kGameItems);
      p.Ask(&CallOriginal<35>, i, p.buffer);
      p.Ask(&CallOriginal<36>, i, p.buffer);
      const uint32_t value = p.Ask(&CallOriginal<37>, setting);
      benchmark::DoNotOptimize(p.Ask(&CallOriginal<45>, setting));
      benchmark::DoNotOptimize(p.Ask(&CallOriginal<38>, setting, value));
    }
  }
  state.SetItemsProcessed(state.iterations() * kPageItems);
}
BENCHMARK(BM_SchoolPageFrameByTheGamesBodies);

}  // namespace
