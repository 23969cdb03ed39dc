// One build of one game: unpack the kit into kit.part, run the kit's
// tovarin.exe on the game, judge the outcome, remove kit.part again.
#pragma once
#include <string>

class BuildHost;

// Called only by the build worker; returns when the build is over.
void BuildGame(BuildHost& queue, const std::string& game_id);

// Messages of a failed build.
inline constexpr char kBuildWriteFailed[] = "A file couldn't be written. Is the drive full?";
inline constexpr char kBuildKitDamaged[] = "Parts of the launcher are damaged. Install it again.";
inline constexpr char kBuildFailed[] = "The game couldn't be built. Try again.";
inline constexpr char kBuildNoCode[] =
    "The game couldn't be built: the build tool ended without making the game's code.";
