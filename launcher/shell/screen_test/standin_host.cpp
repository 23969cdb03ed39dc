// A stand-in for a game host program, started by the launcher in tests.
// It writes what it was started with to a record file (GV_STANDIN_RECORD, or
// standin_record.txt in its working folder), UTF-8, one item a line:
//   command line: ...
//   working folder: ...
//   parent: <process id> <program name>
//   NAME=value   for each VOSK_* and VKD3D_* variable, in name order
// GV_STANDIN_LOG_LINES=N writes N lines into <program name>.log in the
// working folder (the second line mentions "host video:"), and a few lines
// into VKD3D_LOG_FILE when that is set. GV_STANDIN_SLEEP_MS waits before the
// end; GV_STANDIN_EXIT is the exit code in hexadecimal (0 when unset).
// GV_STANDIN_SIGNAL=N calls SetEvent on handle value N: a test's event is
// signalled only when the stand-in inherited the test's handles.
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& w) {
  if (w.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

std::wstring Env(const wchar_t* name) {
  wchar_t buffer[32768];
  const DWORD n = GetEnvironmentVariableW(name, buffer, 32768);
  return n > 0 && n < 32768 ? std::wstring(buffer, n) : std::wstring();
}

std::string ParentText() {
  const DWORD self = GetCurrentProcessId();
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) return "unknown";
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  std::vector<PROCESSENTRY32W> all;
  for (BOOL ok = Process32FirstW(snap, &entry); ok; ok = Process32NextW(snap, &entry)) all.push_back(entry);
  CloseHandle(snap);
  DWORD parent = 0;
  for (const auto& e : all) {
    if (e.th32ProcessID == self) parent = e.th32ParentProcessID;
  }
  std::string name = "?";
  for (const auto& e : all) {
    if (e.th32ProcessID == parent) name = Utf8(e.szExeFile);
  }
  return std::to_string(parent) + " " + name;
}

void WriteFile(const std::wstring& path, const std::string& bytes) {
  FILE* f = _wfopen(path.c_str(), L"wb");
  if (!f) return;
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

}  // namespace

int wmain() {
  wchar_t folder[MAX_PATH * 4];
  GetCurrentDirectoryW(MAX_PATH * 4, folder);
  wchar_t program[MAX_PATH * 4];
  GetModuleFileNameW(nullptr, program, MAX_PATH * 4);
  std::wstring stem = program;
  stem = stem.substr(stem.find_last_of(L"\\/") + 1);
  stem = stem.substr(0, stem.find_last_of(L'.'));

  std::string record;
  record += "command line: " + Utf8(GetCommandLineW()) + "\n";
  record += "working folder: " + Utf8(folder) + "\n";
  record += "parent: " + ParentText() + "\n";
  std::vector<std::string> vars;
  wchar_t* block = GetEnvironmentStringsW();
  for (const wchar_t* p = block; *p; p += wcslen(p) + 1) {
    if (_wcsnicmp(p, L"VOSK_", 5) == 0 || _wcsnicmp(p, L"VKD3D_", 6) == 0) vars.push_back(Utf8(p));
  }
  FreeEnvironmentStringsW(block);
  std::sort(vars.begin(), vars.end());
  for (const std::string& v : vars) record += v + "\n";
  std::wstring record_path = Env(L"GV_STANDIN_RECORD");
  if (record_path.empty()) record_path = std::wstring(folder) + L"\\standin_record.txt";
  WriteFile(record_path, record);

  const int log_lines = _wtoi(Env(L"GV_STANDIN_LOG_LINES").c_str());
  if (log_lines > 0) {
    std::string log;
    for (int i = 1; i <= log_lines; ++i) {
      log += i == 2 ? "[00:00:01] host video: window 1280x720\r\n"
                    : "[00:00:01] log line " + std::to_string(i) + "\r\n";
    }
    WriteFile(std::wstring(folder) + L"\\" + stem + L".log", log);
    const std::wstring vkd3d = Env(L"VKD3D_LOG_FILE");
    if (!vkd3d.empty()) WriteFile(vkd3d, "vkd3d line 1\nvkd3d line 2\n");
  }
  const std::wstring signal = Env(L"GV_STANDIN_SIGNAL");
  if (!signal.empty()) SetEvent(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(_wtoi64(signal.c_str()))));
  const int sleep_ms = _wtoi(Env(L"GV_STANDIN_SLEEP_MS").c_str());
  if (sleep_ms > 0) Sleep(static_cast<DWORD>(sleep_ms));
  const std::wstring code = Env(L"GV_STANDIN_EXIT");
  ExitProcess(static_cast<UINT>(std::wcstoul(code.c_str(), nullptr, 16)));
}
