// The kit and the build worker that makes each game's code folder.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

// Reads the kit's header from the base folder and starts the build worker.
void LoadKit(const std::filesystem::path& base_folder);
// Stops the build worker and returns after it has ended.
void StopBuilds();
// The id of a game whose build has finished since the last call.
std::optional<std::string> TakeBuiltGame();
