// The file-open dialog for choosing a disc image (game cards, Addons).
#include <windows.h>
#include <commdlg.h>

#include <vector>

#include "launcher/shell/import/disc_watcher.h"

std::filesystem::path ChooseIsoFile(void* owner_window) {
  // Zero-filled because the dialog reads this buffer as the initial file name; an empty one means
  // no suggestion.
  std::vector<wchar_t> file(4096, L'\0');
  // Pairs of label and pattern, each ended by a null. The literal's own terminator supplies the
  // second null that ends the list.
  static const wchar_t kFilters[] = L"Disc images (*.iso)\0*.iso\0All files\0*.*\0";
  OPENFILENAMEW dialog = {};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = static_cast<HWND>(owner_window);
  dialog.lpstrFilter = kFilters;
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = DWORD(file.size());
  dialog.lpstrTitle = L"Choose your game's ISO";
  dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY |
                 OFN_EXPLORER;
  // Cancelling and a failed dialog both give an empty path.
  if (!GetOpenFileNameW(&dialog)) return {};
  return std::filesystem::path(file.data());
}
