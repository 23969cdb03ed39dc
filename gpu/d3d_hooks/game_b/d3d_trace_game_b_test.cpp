// Game B's D3D call trace, switched on the way a user does it: this test
// runs in a CTest process of its own with VOSK_D3DTRACE set (see
// game_b_tests.cmake), and skips itself in the folder's ordinary run.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>

#include "gpu/d3d_hooks/d3d_hooks.h"
#include "runtime/binding/host_table.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/startup_steps.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_program.h"
#include "tests/support/standin_game.h"

namespace {

TEST(GameBD3dTrace, FrameReportListsAll101RowsWithExtZero) {
  if (std::getenv("VOSK_D3DTRACE") == nullptr) GTEST_SKIP() << "runs as its own CTest process";
  testkit::TempFolder folder;
  wchar_t old[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, old);
  SetCurrentDirectoryW(testkit::StandinGameFolder("dravik12").c_str());
  ASSERT_TRUE(LoadGameCode());
  SetCurrentDirectoryW(folder.path().c_str());
  std::filesystem::create_directory(folder.path() / "userdata");
  testkit::LogCapture log;
  for (int frame = 0; frame < 300; ++frame) {
    alignas(64) PPCContext ctx{};
    ctx.r3 = 0x1000;
    reinterpret_cast<PPCFunc*>(const_cast<void*>(HostTable()[315 + 40]))(ctx, GuestBase());
    TraceD3dFrame();
  }
  SetCurrentDirectoryW(old);
  EXPECT_EQ(log.Count("d3d trace: frame 300 report (calls per frame averaged over the last 60 frames)"), 1u)
      << log.Text();
  EXPECT_EQ(log.Count("  ext  0  "), 101u);
  EXPECT_EQ(log.Count("never called"), 100u);
  EXPECT_EQ(log.Count("  82387FE8  ext  0  calls      300  per frame     1.00  first r3-r8 00001000 "),
            1u);
  EXPECT_EQ(log.Count("  823A50B8  ext  0  never called"), 1u);
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "userdata" / "d3d_frame.txt"));
}

}  // namespace
