#include <windows.h>
// After windows.h.
#include <tlhelp32.h>

#include "launcher/online/cloud_sync/game_check.h"

bool GameProcessRunning() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  bool found = false;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry)) {
    found = _wcsicmp(entry.szExeFile, L"vosk12.exe") == 0 || _wcsicmp(entry.szExeFile, L"dravik12.exe") == 0;
  }
  CloseHandle(snapshot);
  return found;
}
