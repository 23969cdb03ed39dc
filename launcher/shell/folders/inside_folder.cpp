/*
 * Decides by the first element of the relative path between the two normalised paths.
 */
#include "launcher/shell/folders/inside_folder.h"

#include <string>

bool IsInsideFolder(const std::filesystem::path& folder, const std::filesystem::path& path) {
  const std::filesystem::path base = folder.lexically_normal();
  const std::filesystem::path relative = path.lexically_normal().lexically_relative(base);
  if (relative.empty() || relative.is_absolute() || relative.has_root_name()) return false;
  const std::wstring first = relative.begin()->wstring();
  // ".." leads outside, as from C:\a to C:\ab (..\ab), and "." is the folder itself.
  return first != L".." && first != L".";
}
