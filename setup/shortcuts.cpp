// Shell links to the launcher.
#include "shortcuts.h"

#include <windows.h>

#include <shlobj.h>
#include <shobjidl.h>

#include "setup/ask_user.h"
#include "setup/setup_paths.h"
#include "setup/system_paths.h"

namespace setup {

// Names the link files and writes them through the shell's COM objects. Install calls MakeShortcut
// for each path given here, so a shortcut folder from the command line replaces both usual places.
// COM must be initialised on the calling thread first.
std::vector<std::wstring> ShortcutPaths() {
  if (!ShortcutFolder().empty()) return {JoinPath(ShortcutFolder(), kShortcutName)};
  return {JoinPath(KnownFolder(FOLDERID_Programs), kShortcutName),
          JoinPath(KnownFolder(FOLDERID_Desktop), kShortcutName)};
}

bool MakeShortcut(const std::wstring& link_path, const std::wstring& install_folder) {
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link)))) {
    return false;
  }
  // The chain stops at the first step that fails. Nothing reaches the disk before Save, so a
  // failure here leaves no link file.
  bool ok = SUCCEEDED(link->SetPath(JoinPath(install_folder, L"launcher.exe").c_str())) &&
            SUCCEEDED(link->SetWorkingDirectory(install_folder.c_str())) &&
            SUCCEEDED(link->SetDescription(L"Play VOSK Zevezira 12 and Dravik KRL 12"));
  if (ok) {
    IPersistFile* file = nullptr;
    ok = SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)));
    if (ok) {
      ok = SUCCEEDED(file->Save(link_path.c_str(), TRUE));
      file->Release();
    }
  }
  // Reached on success and failure alike, since no step after the creation returns early.
  link->Release();
  return ok;
}

}  // namespace setup
