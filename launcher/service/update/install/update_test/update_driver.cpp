// update_driver MODE FOLDER [KILL_STEP]: the self-update as the launcher runs
// it, for the kill tests. MODE install: check and download (the release from
// LAUNCHER_UPDATE_DIR, its key from GV_TEST_RELEASE_KEY), then InstallUpdate;
// undo: UndoUpdate; recover: the start-up recovery. With KILL_STEP k the
// driver ends itself (exit code 99) at the k-th move or file write.
#include <windows.h>

#include <cstdio>
#include <string>

#include "launcher/service/update/release_source.h"
#include "launcher/service/update/self_update.h"
#include "launcher/service/update/install/update_files.h"
#include "launcher/service/update/install/update_recovery.h"
#include "launcher/shell/folders/environment.h"

namespace {
int g_kill_step = 0;
int g_steps = 0;
void CountStep() {
  if (++g_steps == g_kill_step) TerminateProcess(GetCurrentProcess(), 99);
}
void WaitWhile(UpdateState busy) {
  for (int i = 0; i < 6000 && CurrentUpdateState() == busy; ++i) Sleep(10);
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  const std::wstring mode = argv[1];
  const std::filesystem::path folder = argv[2];
  g_kill_step = argc > 3 ? _wtoi(argv[3]) : 0;
  std::string error;
  if (mode == L"recover") {
    std::printf("recovered, launcher moved: %d\n", RecoverInterruptedUpdate(folder) ? 1 : 0);
    return 0;
  }
  if (mode == L"install") {
    SetReleaseSourceForTests("https://127.0.0.1:1/nowhere", EnvText("GV_TEST_RELEASE_KEY").value_or(""));
    StartUpdateCheck(folder);
    WaitWhile(UpdateState::Checking);
    StartUpdateDownload();
    WaitWhile(UpdateState::Downloading);
    std::printf("%s\n", UpdateMessage().c_str());
    g_update_step_hook = CountStep;
    if (!InstallUpdate(&error)) {
      std::printf("install failed: %s\n", error.c_str());
      return 1;
    }
    std::printf("%s\n", UpdateMessage().c_str());
    return 0;
  }
  if (mode == L"undo") {
    g_update_step_hook = CountStep;
    if (!UndoUpdate(folder, &error)) {
      std::printf("undo failed: %s\n", error.c_str());
      return 1;
    }
    std::printf("undone\n");
    return 0;
  }
  return 2;
}
