// The disc images a rescan of the Addons looks at: the top level of the
// folder "ISOs GO HERE".
#pragma once
#include <filesystem>
#include <vector>

namespace addons {

// The plain files directly in `folder` whose extension is ".iso" in any
// letter case, sorted by file name (character by character, case-sensitive).
// Folders, symbolic links and junctions are left out even when their names
// end so. A folder that can't be listed gives none.
std::vector<std::filesystem::path> ScannedImages(const std::filesystem::path& folder);

}  // namespace addons
