// Writing a file through a side file (its name + ".tmp") that is moved over
// it in one step, so that a reader sees the old file or the new one. On any
// failure the old file stays as it was and the side file is removed.
#pragma once
#include <filesystem>
#include <fstream>
#include <functional>

namespace addons {

// `file` with ".tmp" appended to its name.
std::filesystem::path SideFile(const std::filesystem::path& file);

// Opens the side file of `target`, lets `write` fill it, and checks the
// stream after writing and after closing: a failure fails "an addition
// couldn't be written (is the drive full?)". Then moves it over `target`; a
// failing move fails `move_failure`. A failure that `write` raises passes
// through once the side file is removed.
void WriteThroughSideFile(const std::filesystem::path& target,
                          const std::function<void(std::ofstream&)>& write, const char* move_failure);

}  // namespace addons
