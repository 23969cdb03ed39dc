// The "ISOs GO HERE" watcher and the import of a game's disc image.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

// One game's import as the cards show it. A game never imported reads as
// not busy, progress 0, empty text.
struct ImportStatus {
  bool busy = false;
  float progress = 0;  // 0 to 1
  std::string text;    // empty while running and after success; the reason after a failure
};

void SetIsoWanted(const std::string& game_id, bool wanted);
void StartIsoWatcher(const std::filesystem::path& base_folder);
// Stops the watcher and returns after it has ended.
void StopIsoWatcher();
void RescanIsos();
void ImportChosenIso(const std::filesystem::path& image);
// The system's file-open dialog for a disc image; empty when cancelled.
// owner is the launcher window's native handle.
std::filesystem::path ChooseIsoFile(void* owner);
ImportStatus GetImportStatus(const std::string& game_id);
// Whether the watcher is working on an image.
bool IsImporting();
// The id of a game whose import has finished since the last call.
std::optional<std::string> TakeImportedGame();
// The import's message for the footer line, empty when none.
std::string GetImportMessage();
