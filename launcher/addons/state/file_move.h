// Moving a file over another in one step, the way additions are put in
// place: a reader sees either the old file or the new one, never a mix.
#pragma once
#include <filesystem>

namespace addons {

// Renames `from` to `to`, replacing a file already there. False when the
// move fails (a missing source, or a target that another program holds open).
bool MoveReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace addons
