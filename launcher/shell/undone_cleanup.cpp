/*
 * Deletes a folder's direct entries with the extension ".undone", directories with their contents,
 * and returns how many entries went.
 */
#include "launcher/shell/undone_cleanup.h"

#include <system_error>
#include <vector>

int RemoveUndoneFiles(const std::filesystem::path& folder) {
  std::error_code ec;
  std::vector<std::filesystem::path> found;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return 0;
  for (const auto& entry : it) {
    // Collected first, so that nothing is deleted under the running iteration.
    if (entry.path().extension() == L".undone") found.push_back(entry.path());
  }
  int removed = 0;
  for (const auto& path : found) {
    if (std::filesystem::remove_all(path, ec) > 0 && !ec) ++removed;
  }
  return removed;
}
