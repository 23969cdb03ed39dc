// The lexical test that keeps paths from kits, discs and archives inside
// the folder they belong in. Pure: no file-system calls.
#pragma once
#include <filesystem>

// Whether `path`, taken apart lexically, lies inside `folder` (strictly).
bool IsInsideFolder(const std::filesystem::path& folder, const std::filesystem::path& path);
