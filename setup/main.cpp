// setup.exe: installs Galvoran for the current user, or uninstalls it when
// the program's file name is uninstall.exe (in any letter case).
#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "setup/ask_user.h"
#include "setup/install.h"
#include "setup/setup_options.h"
#include "setup/setup_paths.h"
#include "setup/system_paths.h"
#include "setup/uninstall.h"

// Prepares the process, then runs the uninstall or the install and returns its result as the exit
// code. The silent flag and the shortcut folder are stored as shared state before either path
// starts, while the install folder is passed on as an argument.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // Limits the default DLL search to System32, so a DLL lying beside setup.exe isn't loaded by its
  // bare name.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;

  std::vector<std::wstring> args;
  int argc = 0;
  if (wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc)) {
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    LocalFree(argv);
  }
  const setup::SetupOptions options = setup::ParseSetupOptions(args);
  setup::SetSilent(options.silent);
  setup::SetShortcutFolder(options.shortcut_folder);

  if (CompareStringOrdinal(setup::FileNameOf(setup::ModulePath()).c_str(), -1, L"uninstall.exe", -1,
                           TRUE) == CSTR_EQUAL) {
    return setup::Uninstall();
  }
  return setup::Install(options.install_folder);
}
