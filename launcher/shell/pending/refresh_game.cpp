#include "launcher/shell/game_folders.h"
#include "launcher/shell/pending/pending.h"

// Until the game folder search is built, both games wait for their disc.
void RefreshGame(GameEntry& entry, const std::filesystem::path&) {
  entry.exe_path.clear();
  entry.game_folder.clear();
  entry.not_ready = true;
  entry.needs_iso = true;
  entry.needs_build = false;
  entry.status = "Choose it, or use \"ISOs GO HERE\"";
}
