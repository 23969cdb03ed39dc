// Files that undoing an update moved aside (name + ".undone") are removed at
// the next start.
#pragma once
#include <filesystem>

// Removes every entry of the folder (not recursive) whose extension is
// ".undone"; errors are ignored. Returns how many were removed.
int RemoveUndoneFiles(const std::filesystem::path& folder);
