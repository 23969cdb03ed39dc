// The one thread that does the launcher's cloud work, in cycles: on request
// or every 10 minutes, the owner's project archive, then up to four passes.
#include <thread>

#include "launcher/online/account_store.h"
#include "launcher/online/cloud/cloud_state_file.h"
#include "launcher/online/cloud/cloud_worker_state.h"
#include "launcher/online/cloud_sync/cloud_sync.h"
#include "launcher/online/file_bytes.h"
#include "launcher/shell/folders/data_folders.h"

// Never returns. User and token are read anew in each cycle, so signing in or out takes effect at
// the next one.
void CloudWorker() {
  for (;;) {
    CloudWaitForCycle();
    const std::string username = AccountUsername();
    const std::string token = SessionToken();
    if (!token.empty() && IsOwner()) {
      CloudSyncProject(token);
    } else {
      CloudSetProjectStatus("");
    }
    const bool enabled = !token.empty() && CloudReadState(username).on == 2;
    CloudStoreEnabled(enabled);
    if (!enabled) {
      CloudClearStatusAndConflicts();
      continue;
    }
    CloudSetStatus("Checking cloud saves...", false);
    std::error_code ec;
    std::filesystem::create_directories(DataFolder(), ec);
    WriteFileBytes(CloudLastFilePath(), username + "\n");
    // Another pass follows only if the last one ended normally, saw a change and no hold is set.
    // The limit keeps a save that changes all the time from holding the cycle forever.
    for (int pass = 1; pass <= 4; ++pass) {
      bool changed = false;
      const bool ended = CloudSyncPass(username, token, changed);
      if (!ended || !changed || CloudHoldSet()) break;
      // Reached only when the fourth pass saw a change too.
      if (pass == 4) CloudSetStatus("Cloud saves: still changing, trying again later", true);
    }
    CloudSetLastPassEnd();
  }
}

// The thread is detached, so it runs until the process ends and can't be joined.
void CloudStartWorker() {
  CloudStartCycles();
  std::thread(&CloudWorker).detach();
}
