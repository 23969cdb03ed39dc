// Game B's D3D entry wrappers: its own table, and each row's own body is
// the call-original thunk of the next number.
#include <gtest/gtest.h>
#include <windows.h>

#include "gpu/d3d_hooks/d3d_hooks.h"
#include "gpu/video/video_objects.h"
#include "runtime/binding/game_binding.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/binding/host_table.h"
#include "runtime/startup_steps.h"
#include "tests/standin_game/standin_layout.h"
#include "tests/support/guest_scratch.h"
#include "tests/support/log_capture.h"
#include "tests/support/standin_game.h"

namespace {

bool BindStandin() {
  static const bool ok = [] {
    wchar_t old[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, old);
    SetCurrentDirectoryW(testkit::StandinGameFolder("dravik12").c_str());
    const bool bound = LoadGameCode();
    SetCurrentDirectoryW(old);
    return bound;
  }();
  return ok;
}

TEST(GameBD3dEntries, WrappersInSlots315To415ReachBodiesOneToOneHundredAndOne) {
  ASSERT_STREQ(ThisGameBinding().game, "dravik12");
  ASSERT_TRUE(BindStandin());
  const D3dEntryRow* table = D3dEntryTable();
  EXPECT_EQ(table[0].guest, 0x82380510u);
  EXPECT_EQ(table[25].guest, 0x823854C0u);
  EXPECT_EQ(table[32].guest, 0x82387700u);
  EXPECT_EQ(table[35].guest, 0x82387AE0u);
  EXPECT_EQ(table[100].guest, 0x823A50B8u);
  for (int n = 0; n < kD3dEntryCount; ++n) {
    EXPECT_EQ(table[n].ext, 0u);
    // Row n sits in slot 315 + n, so row 0 is slot 315 and row 100 is slot 415.
    PPCFunc* slot = reinterpret_cast<PPCFunc*>(const_cast<void*>(HostTable()[315 + n]));
    alignas(64) PPCContext ctx{};
    slot(ctx, GuestBase());
    // Each body answers with its own number: row 0 gives kBodyAnswer + 1 and row 100 gives
    // kBodyAnswer + 101. A table shifted by one slot would show up as the neighbour's answer.
    EXPECT_EQ(ctx.r3, standin::kBodyAnswer + 1 + n) << n;
  }
  // Game A's addresses are no entries here.
  testkit::LogCapture log;
  EXPECT_FALSE(RegisterD3dHook(0x880A71E0, nullptr));
  EXPECT_EQ(log.Count("RegisterD3dHook: 880A71E0 is not a D3D entry point"), 1u);
}

TEST(GameBD3dEntries, DeviceCreationIsRowZero) {
  ASSERT_TRUE(BindStandin());
  SetVideoStartForTests([] { return false; });  // no window or device in this program
  InstallD3dHooks();
  testkit::LogCapture log;
  alignas(64) PPCContext ctx{};
  reinterpret_cast<PPCFunc*>(const_cast<void*>(HostTable()[315]))(ctx, GuestBase());
  // The body's answer must still come back with the hooks installed, while the log line below
  // shows that the hook ran as well.
  EXPECT_EQ(ctx.r3, standin::kBodyAnswer + 1);
  EXPECT_EQ(log.Count("host video: CreateDevice -> device "), 1u);
  RegisterD3dHook(0x82380510, nullptr);
}

}  // namespace
