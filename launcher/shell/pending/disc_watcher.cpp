/*
 * With these bodies no disc image is looked for or imported: requests do nothing, and queries
 * return default statuses, empty values or false.
 */
#include "launcher/shell/disc_watcher.h"
#include "launcher/shell/pending/pending.h"

void SetIsoWanted(const std::string&, bool) {}
void StartIsoWatcher(const std::filesystem::path&) {}
void StopIsoWatcher() {}
void RescanIsos() {}
void ImportChosenIso(const std::filesystem::path&) {}
std::filesystem::path ChooseIsoFile(void*) { return {}; }
ImportStatus GetImportStatus(const std::string&) { return {}; }
bool IsImporting() { return false; }
std::optional<std::string> TakeImportedGame() { return std::nullopt; }
std::string GetImportMessage() { return {}; }
