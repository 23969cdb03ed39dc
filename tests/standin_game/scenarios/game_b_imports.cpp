// Game B's own answers: XexLoadImage of game A's second module finds
// nothing, XGetLanguage and XGetGameRegion answer fixed values without being
// counted. One counted stub call, then the kernel is asked to leave (exit
// code 0 after the summary); the first answer that is wrong ends the game
// with 0xBAD00000 + its number instead.
#include <cstring>

#include "runtime/memory/guest_bytes.h"
#include "tests/standin_game/standin.h"

STANDIN_SCENARIO(game_b_imports) {
  // Scratch below the entry's stack pointer for the path and the handle.
  const uint32_t path = static_cast<uint32_t>(ctx.r1) - 0x200, handle = static_cast<uint32_t>(ctx.r1) - 0x100;
  const char kPath[] = "game:\\RenderPlugin.xex.dll";
  std::memcpy(base + path, kPath, sizeof kPath);
  StoreBE32(base + handle, 0x12345678);
  ctx.r3 = path;
  ctx.r4 = 8;
  ctx.r5 = 0;
  ctx.r6 = handle;
  standin::CallImport(ctx, base, "XexLoadImage");
  uint32_t failed = 0;
  if (ctx.r3 != 0xC0000135) failed = 1;
  else if (LoadBE32(base + handle) != 0) failed = 2;
  standin::CallImport(ctx, base, "XGetLanguage");
  if (!failed && ctx.r3 != 1) failed = 3;
  standin::CallImport(ctx, base, "XGetGameRegion");
  if (!failed && ctx.r3 != 0xFF) failed = 4;
  if (failed) {
    ctx.r3 = 0xBAD00000 + failed;
    return;
  }
  standin::CallImport(ctx, base, "XamShowFriendsUI");
  ctx.r3 = 1;
  standin::CallImport(ctx, base, "HalReturnToFirmware");
}
