#include "launcher/shell/folders/undone_cleanup.h"

#include <system_error>
#include <vector>

#include "launcher/shell/folders/file_tools.h"

int RemoveUndoneFiles(const std::filesystem::path& folder) {
  std::error_code ec;
  std::vector<std::filesystem::path> found;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return 0;
  // Stepped with an error code: a folder that can't be read to the end
  // leaves what was found, it never throws out of the start-up.
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (it->path().extension() == L".undone") found.push_back(it->path());
  }
  int removed = 0;
  for (const auto& path : found) {
    // A link named like a left-over is removed as a link, never emptied.
    if (RemoveTreeNoFollow(path)) ++removed;
  }
  return removed;
}
