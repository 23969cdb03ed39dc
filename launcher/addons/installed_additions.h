// The installed game's own additions (kind 0), checked before each loop of
// the Addons worker and made when they are missing.
#pragma once
#include <filesystem>

namespace addons {

// Nothing when they are made. When the VOSK 13 additions exist only
// logos12.bin is made (from the installed qkl_fe2ig.AST), and only when it
// is missing: a rebuild of the overlays would drop the stadiums, and an
// existing logos12.bin is what a rebuild would give again (previews.txt
// returns with the next use of the VOSK 13 disc). Otherwise all base
// additions are made without VOSK 13 data. Status of row 0: busy 0.5, then
// 1.0, or 0.0 and "Couldn't make them: <why>.". `game` is the game folder
// the worker took for this loop. Never throws.
void MakeInstalledAdditions(const std::filesystem::path& game);

}  // namespace addons
