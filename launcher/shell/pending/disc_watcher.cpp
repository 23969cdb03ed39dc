#include "launcher/shell/disc_watcher.h"
#include "launcher/shell/pending/pending.h"

void SetIsoWanted(const std::string&, bool) {}
void StartIsoWatcher(const std::filesystem::path&) {}
void StopIsoWatcher() {}
void RescanIsos() {}
void ImportChosenIso(const std::filesystem::path&) {}
std::optional<std::string> TakeImportedGame() { return std::nullopt; }
std::string GetImportMessage() { return {}; }
