// The "ISOs GO HERE" watcher and the import of a game's disc image.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

// One game's import as the cards see it.
struct ImportStatus {
  bool busy = false;     // an import of this game is running
  float progress = 0;    // 0 to 1
  std::string text;      // the reason after a failure, empty otherwise
};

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
ImportStatus GetImportStatus(const std::string& game_id);
// Whether the watcher is working on a request.
bool IsImporting();
// The file-open dialog for a disc image; empty when the user cancels.
std::filesystem::path ChooseIsoFile(void* owner_window);
