// Removing a package folder with everything in it. Links and junctions
// inside are removed as links; what they point to is never touched.
#pragma once
#include <filesystem>

enum class RemoveOutcome { kRemoved, kNotThere, kFailed };

RemoveOutcome RemoveFolderTree(const std::filesystem::path& folder);
