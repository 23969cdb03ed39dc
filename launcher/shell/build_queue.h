// The kit and the build worker that makes each game's code folder.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

// One game's build as the cards show it. A game never queued reads as all
// false, 0 and empty texts.
struct BuildStatus {
  bool busy = false;     // queued or running
  bool waiting = false;  // queued, not started
  float progress = 0;    // 0 to 1
  std::string text;      // what the build is doing
  std::string error;     // why the last build failed; empty otherwise
};

// Reads the kit's header from the base folder and starts the build worker.
void LoadKit(const std::filesystem::path& base_folder);
// Whether the game's code must be built before it can be played.
bool NeedsBuild(const std::string& game_id, const std::filesystem::path& game_folder);
// Queues a build unless one is queued or running, or the kit can't build it.
void QueueBuild(const std::string& game_id);
BuildStatus GetBuildStatus(const std::string& game_id);
// Stops the build worker and returns after it has ended.
void StopBuilds();
// The id of a game whose build has finished since the last call.
std::optional<std::string> TakeBuiltGame();
