// The self-delete command line.
#include "setup/uninstall_steps.h"

namespace setup {

// Builds one cmd.exe line whose three pings, about a second apart, delay the deletion; on false,
// *command stays untouched.
bool SelfDeleteCommand(const std::wstring& program, const std::wstring& folder, std::wstring* command) {
  if (program.find(L'%') != std::wstring::npos || folder.find(L'%') != std::wstring::npos) return false;
  *command = L"cmd.exe /c ping -n 3 127.0.0.1 >nul & del \"" + program + L"\" & rd \"" + folder + L"\"";
  return true;
}

}  // namespace setup
