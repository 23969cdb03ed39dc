// Start-up recovery of an install or undo that was cut off.
#pragma once
#include <filesystem>

// Undoes the moves recorded in a journal left in the update folder, where the
// copies found carry the recorded digests, rewrites version.txt to the
// earlier version and removes the journal. Runs before the ".undone"
// clean-up and the update check. True when launcher.exe was moved (the
// launcher then starts itself again).
bool RecoverInterruptedUpdate(const std::filesystem::path& install_folder);
