#include <windows.h>

#include "launcher/shell/library/game_folders.h"

bool StartProcess(void** process, const std::filesystem::path& program,
                  const std::filesystem::path& working_folder, std::string* error) {
  // The whole command line is the quoted program path; CreateProcessW may
  // write into it, so it is a buffer of its own.
  std::wstring command = L"\"" + program.wstring() + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // bInheritHandles FALSE: the game gets none of the launcher's handles
  // (its files, sockets and pipes stay the launcher's).
  if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      working_folder.c_str(), &si, &pi)) {
    *error = "Windows couldn't start it (error " + std::to_string(GetLastError()) + ").";
    return false;
  }
  CloseHandle(pi.hThread);
  *process = pi.hProcess;
  return true;
}
