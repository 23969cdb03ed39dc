// Start-up of the host program: the guest world is built one step at a time,
// the game's main guest thread is started, and the host's main thread then
// only waits for it to end. Every failing step logs one line and ends the
// process with exit code 1.
#include <windows.h>

#include <string>

#include "runtime/crash/crash_handlers.h"
#include "runtime/binding/game_info.h"
#include "runtime/log/log.h"
#include "runtime/log/process_exit.h"
#include "runtime/startup_steps.h"
#include "runtime/log/text_convert.h"
#include "runtime/log/wine_check.h"

namespace {
constexpr uint32_t kDefaultMainStack = 0x40000;

int RunHost(int argc, char** argv) {
  const GameInfo& game = ThisGame();
  const std::string disc_folder = argc >= 2 ? argv[1] : "game";

  OpenLogFile(game.log_file);
  InstallCrashHandlers();
  Log("%s", game.banner);
  if (const char* wine = WineVersion()) {
    Log("running on Wine %s (Proton or Wine on Linux, Steam Deck)", wine);
  }
  if (!ReserveGuestMemory()) {
    Log("could not reserve 4 GB of address space");
    return 1;
  }
  if (!LoadGameCode()) return 1;
  if (!LoadMainModule(disc_folder + "/default.xex")) return 1;
  // The argument is in the ANSI code page, as LoadMainModule takes it; the
  // file system takes UTF-8.
  InitFileSystem(WideToUtf8(AnsiToWide(disc_folder)), "userdata");
  StartClockThread();
  InitGpuRegisters();
  InstallD3dHooks();

  const uint32_t stack_field = MainStackSizeField();
  Log("default stack size %X", stack_field);
  if (!StartMainGuestThread(stack_field ? stack_field : kDefaultMainStack)) return 1;

  uint32_t exit_code = 0;
  while (!MainGuestThreadExited(&exit_code)) Sleep(50);
  PrintUnimplementedImports();
  Log("main thread exited with %08X", exit_code);
  return static_cast<int>(exit_code);
}
}  // namespace

int main(int argc, char** argv) {
  // Guest threads may still run: end without exit-time destructors.
  EndProcess(static_cast<uint32_t>(RunHost(argc, argv)));
}
