// The launcher's one disc-image watcher behind the free functions that
// start-up, the frame loop and the cards call.
#include "launcher/addons/addons.h"
#include "launcher/shell/import/disc_watcher.h"
#include "launcher/shell/import/iso_watcher.h"

namespace {

IsoWatcher& Watcher() {
  // Never destroyed: StopIsoWatcher ends the thread before the process ends.
  static IsoWatcher* watcher = new IsoWatcher(&addons::IsAddonsDisc);
  return *watcher;
}

}  // namespace

void SetIsoWanted(const std::string& game_id, bool wanted) { Watcher().SetWanted(game_id, wanted); }
void StartIsoWatcher(const std::filesystem::path& base_folder) { Watcher().Start(base_folder); }
void StopIsoWatcher() { Watcher().Stop(); }
void RescanIsos() { Watcher().Rescan(); }
void ImportChosenIso(const std::filesystem::path& image) { Watcher().ImportChosen(image); }
std::optional<std::string> TakeImportedGame() { return Watcher().TakeImported(); }
std::string GetImportMessage() { return Watcher().Message(); }
ImportStatus GetImportStatus(const std::string& game_id) { return Watcher().Status(game_id); }
bool IsImporting() { return Watcher().Busy(); }
