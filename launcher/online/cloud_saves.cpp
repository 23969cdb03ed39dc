#include "launcher/online/cloud_saves.h"

#include <atomic>

// Until the cloud worker is built cloud saves stay off: nobody is signed in,
// no pass ever runs, and holding or releasing the saves changes nothing.
namespace {
std::atomic<bool> g_held{false};
}

void CloudConflict::Choose(int) const {}
void CloudStartWorker() {}
int CloudSavesSetting() { return 1; }
void CloudSetEnabled(bool) {}
void CloudRequestSync() {}
void CloudRequestSyncIfIdle() {}
void CloudHold() { g_held = true; }
void CloudRelease() { g_held = false; }
void CloudWaitIdle(int) {}
bool CloudShowsBusy() { return false; }
std::string CloudStatusText() { return {}; }
bool CloudHasProblem() { return false; }
std::string CloudProjectStatusText() { return {}; }
std::string CloudPreviousAccount() { return {}; }
std::vector<CloudConflict> CloudConflicts() { return {}; }
