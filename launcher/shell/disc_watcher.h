// The "ISOs GO HERE" watcher and the import of a game's disc image.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

void SetIsoWanted(const std::string& game_id, bool wanted);
void StartIsoWatcher(const std::filesystem::path& base_folder);
// Stops the watcher and returns after it has ended.
void StopIsoWatcher();
void RescanIsos();
void ImportChosenIso(const std::filesystem::path& image);
// The id of a game whose import has finished since the last call.
std::optional<std::string> TakeImportedGame();
// The import's message for the footer line, empty when none.
std::string GetImportMessage();
