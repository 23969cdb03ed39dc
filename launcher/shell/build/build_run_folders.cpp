/*
 * Deletes build folders, trying again while something blocks the removal, and reads back the kit
 * id stored with a game's built code.
 */
#include "launcher/shell/build/build_run_folders.h"

#include <windows.h>

#include <fstream>

#include "launcher/shell/folders/file_tools.h"

bool RemoveTree(const std::filesystem::path& folder) { return RemoveTreeNoFollow(folder); }

void RemoveTreeWithRetries(const std::filesystem::path& folder) {
  // Twenty failed attempts take about two seconds; the loop then ends without telling the caller
  // that the folder remains.
  for (int attempt = 0; attempt < 20; ++attempt) {
    // Gone, or its state can't be read: the removal is done.
    if (GetFileAttributesW(folder.wstring().c_str()) == INVALID_FILE_ATTRIBUTES) return;
    if (RemoveTree(folder)) return;
    Sleep(100);
  }
}

std::string BuiltKitId(const std::filesystem::path& game_folder) {
  std::ifstream in(game_folder / L"code" / L"version.txt");
  std::string line;
  // An empty file fails in getline and so gives an empty id, like a missing one.
  if (!in || !std::getline(in, line)) return {};
  return line;
}
