/*
 * Works out the shared folder from the environment, creates it, and keeps the path for the rest of
 * the process.
 */
#include "runtime/log/shared_data_dir.h"

#include <windows.h>

#include <system_error>

std::filesystem::path SharedDataDirFor(const std::wstring& local_app_data) {
  if (local_app_data.empty()) return std::filesystem::path(L"userdata") / L"OstrelShared";
  return std::filesystem::path(local_app_data) / L"OstrelShared";
}

std::filesystem::path InitSharedDataDir() {
  // Read wide, so a user folder outside the ANSI code page still works.
  std::wstring value;
  // The size query counts the terminator, the second call doesn't: 9, then 8 for "C:\Local". Hence
  // the second resize.
  DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
  if (n > 0) {
    value.resize(n);
    n = GetEnvironmentVariableW(L"LOCALAPPDATA", value.data(), n);
    value.resize(n);
  }
  std::filesystem::path dir = SharedDataDirFor(value);
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir;
}

const std::filesystem::path& SharedDataDir() {
  // Never freed, so the reference stays valid even during exit-time destructors.
  static const std::filesystem::path* dir = new std::filesystem::path(InitSharedDataDir());
  return *dir;
}
