// The folder picker and the free space of the confirm dialog.
#include "folder_choice.h"

#include <windows.h>

#include <shobjidl.h>

#include "setup/setup_paths.h"

namespace setup {

// Backs the confirm dialog with a COM folder picker that falls back to the folder it was given,
// and a free-space query that climbs to a folder that exists. The picker needs COM initialised on
// its thread, which wWinMain does before the install flow starts.
std::wstring ChooseInstallFolder(const std::wstring& current) {
  IFileOpenDialog* dialog = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_ALL, IID_IFileOpenDialog,
                              reinterpret_cast<void**>(&dialog)))) {
    return current;
  }
  std::wstring chosen = current;
  dialog->SetOptions(FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM);
  dialog->SetTitle(L"Where should Galvoran go?");
  if (SUCCEEDED(dialog->Show(nullptr))) {
    IShellItem* item = nullptr;
    if (SUCCEEDED(dialog->GetResult(&item)) && item) {
      PWSTR path = nullptr;
      if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) && path) {
        chosen = path;
        // D:\Games becomes D:\Games\Galvoran, while D:\Games\Galvoran stays as picked. Letter case
        // counts, so D:\galvoran becomes D:\galvoran\Galvoran.
        if (FileNameOf(chosen) != L"Galvoran") chosen = JoinPath(chosen, L"Galvoran");
      }
      CoTaskMemFree(path);
      item->Release();
    }
  }
  dialog->Release();
  return chosen;
}

uint64_t FreeGigabytes(const std::wstring& folder) {
  std::wstring path = folder;
  while (!path.empty()) {
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) break;
    const std::wstring parent = ParentOf(path);
    if (parent == path) break;
    path = parent;
  }
  ULARGE_INTEGER free_to_caller{};
  if (path.empty() || !GetDiskFreeSpaceExW(path.c_str(), &free_to_caller, nullptr, nullptr)) return 0;
  return free_to_caller.QuadPart / 1073741824ull;
}

}  // namespace setup
