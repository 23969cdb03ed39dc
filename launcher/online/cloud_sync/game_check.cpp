/*
 * Looks through a snapshot of the running processes for names from a list that tests can replace.
 * A mutex guards the list, and the check works on its own copy, so the lock isn't held during the
 * listing.
 */
#include <windows.h>
// After windows.h.
#include <tlhelp32.h>

#include <mutex>

#include "launcher/online/cloud_sync/game_check.h"

namespace {

std::mutex g_names_mutex;
std::vector<std::wstring> g_names{L"vosk12.exe", L"dravik12.exe"};

}  // namespace

void SetGameProcessNamesForTest(std::vector<std::wstring> names) {
  std::lock_guard<std::mutex> lock(g_names_mutex);
  g_names = names.empty() ? std::vector<std::wstring>{L"vosk12.exe", L"dravik12.exe"} : std::move(names);
}

bool GameProcessRunning() {
  std::vector<std::wstring> names;
  {
    std::lock_guard<std::mutex> lock(g_names_mutex);
    names = g_names;
  }
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless dwSize is set first.
  entry.dwSize = sizeof(entry);
  bool found = false;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry)) {
    for (const std::wstring& name : names) found = found || _wcsicmp(entry.szExeFile, name.c_str()) == 0;
  }
  CloseHandle(snapshot);
  return found;
}
