// Removing a file or a folder tree without following links out of it.
#pragma once
#include <filesystem>

// Removes a file or a folder with everything in it. A reparse point
// (junction, symbolic link, mount point) is removed itself and never
// followed, so that nothing outside the tree is touched. True when nothing
// is left at the path.
bool RemoveTreeNoFollow(const std::filesystem::path& path);
