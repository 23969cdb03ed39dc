// Scenarios of the quit prompt and remote control, run in a process of their
// own by the tests:
//   xam_scenario quit FILE    a file transfer writes FILE slowly while the
//                             player quits; the process must end with 0 only
//                             after the write is complete.
//   xam_scenario remote       with VOSK_REMOTE set: prints the command file's
//                             size once the reader has emptied it, then pad 0's
//                             buttons as they change, until a press is released
//                             (at most 30 seconds).
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/log/process_exit.h"
#include "services/fs/transfers_in_progress.h"
#include "services/xam/input/input_merge.h"
#include "services/xam/input/quit_prompt.h"
#include "services/xam/remote/remote_control.h"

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
  // The reader empties the file when it starts; on a loaded machine that
  // can take a while, so wait for it (the old command must still not run).
  const char* path = getenv("VOSK_REMOTE");
  long size = -1;
  for (const ULONGLONG begin = GetTickCount64(); GetTickCount64() - begin < 30000; Sleep(10)) {
    FILE* f = fopen(path, "rb");
    size = -1;
    if (f) {
      fseek(f, 0, SEEK_END);
      size = ftell(f);
      fclose(f);
    }
    if (size == 0) break;
  }
  printf("file size %ld\n", size);
  fflush(stdout);
  // Each change of pad 0 is printed with two bounds on how long the old
  // state was visible, which stay true however late this thread runs:
  // "at least" runs from just after the first read that showed it to just
  // before the last read that showed it, "at most" from just before the last
  // read that showed the state before it to just after the read that showed
  // the new state.
  const ULONGLONG start = GetTickCount64();
  uint16_t last = 0;
  ULONGLONG first_seen_after = start;     // after the first read showing `last`
  ULONGLONG last_seen_before = start;     // before the latest read showing `last`
  ULONGLONG previous_last_before = start; // before the last read of the state before
  while (GetTickCount64() - start < 30000) {
    const ULONGLONG before = GetTickCount64();
    XINPUT_GAMEPAD pad{};
    MergedPadState(0, pad);
    XINPUT_GAMEPAD other{};
    const bool pad1 = MergedPadState(1, other);
    const ULONGLONG after = GetTickCount64();
    if (pad1) printf("pad 1 connected\n");
    if (pad.buttons != last) {
      const ULONGLONG at_least =
          last_seen_before > first_seen_after ? last_seen_before - first_seen_after : 0;
      printf("buttons %04X after %llu ms (at least %llu ms, at most %llu ms)\n", last,
             after - first_seen_after, at_least, after - previous_last_before);
      fflush(stdout);
      if (last != 0 && pad.buttons == 0) break;
      last = pad.buttons;
      previous_last_before = last_seen_before;
      first_seen_after = after;
    }
    last_seen_before = before;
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
