// Scenarios of the quit prompt and remote control, run in a process of their
// own by the tests:
//   xam_scenario quit FILE    a file transfer writes FILE slowly while the
//                             player quits; the process must end with 0 only
//                             after the write is complete.
//   xam_scenario remote       with VOSK_REMOTE set: prints the command file's
//                             size after start, then pad 0's buttons as they
//                             change, for up to 6 seconds.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/process_exit.h"
#include "services/fs/transfers_in_progress.h"
#include "services/xam/input_merge.h"
#include "services/xam/quit_prompt.h"
#include "services/xam/remote_control.h"

namespace {

std::string g_file;
volatile LONG g_transfer_started = 0;

DWORD WINAPI SlowSave(void*) {
  FileTransferScope transfer;
  InterlockedExchange(&g_transfer_started, 1);
  FILE* f = fopen(g_file.c_str(), "wb");
  for (int i = 0; f && i < 10; ++i) {
    fputs("0123456789", f);
    fflush(f);
    Sleep(40);
  }
  if (f) {
    fputs("END", f);
    fclose(f);
  }
  return 0;
}

int Quit(const char* file) {
  g_file = file;
  CreateThread(nullptr, 0, &SlowSave, nullptr, 0, nullptr);
  while (!g_transfer_started) Sleep(1);
  QuitToLauncher();
}

int Remote() {
  if (!RemoteEnabled()) {
    printf("remote off\n");
    return 3;
  }
  Sleep(300);
  const char* path = getenv("VOSK_REMOTE");
  FILE* f = fopen(path, "rb");
  long size = -1;
  if (f) {
    fseek(f, 0, SEEK_END);
    size = ftell(f);
    fclose(f);
  }
  printf("file size %ld\n", size);
  fflush(stdout);
  const ULONGLONG start = GetTickCount64();
  uint16_t last = 0;
  ULONGLONG since = start;
  while (GetTickCount64() - start < 6000) {
    XINPUT_GAMEPAD pad{};
    MergedPadState(0, pad);
    XINPUT_GAMEPAD other{};
    if (MergedPadState(1, other)) printf("pad 1 connected\n");
    if (pad.buttons != last) {
      const ULONGLONG now = GetTickCount64();
      printf("buttons %04X after %llu ms\n", last, now - since);
      fflush(stdout);
      if (last != 0 && pad.buttons == 0) break;
      last = pad.buttons;
      since = now;
    }
    Sleep(2);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int code = 2;
  if (argc >= 3 && strcmp(argv[1], "quit") == 0) code = Quit(argv[2]);
  if (argc >= 2 && strcmp(argv[1], "remote") == 0) code = Remote();
  EndProcess(static_cast<uint32_t>(code));
}
