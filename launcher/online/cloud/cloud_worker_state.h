// What the cloud worker, its pass and the UI share: flags, times, texts and
// conflicts under the cloud mutex; the hold and the content mutex that keep
// everything away from the save folders while a game runs.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "launcher/online/cloud_saves.h"

// Held only while a save is moved, deleted or its upload bundle is built.
std::mutex& CloudContentMutex();
// A game is running: nothing may be written into the save folders. Read it
// under the content mutex before moving anything.
bool CloudHoldSet();
bool CloudEnabled();
void CloudStoreEnabled(bool on);

void CloudSetStatus(const std::string& text, bool problem);
void CloudSetProjectStatus(const std::string& text);
struct CloudStatusLine {
  std::string text;
  bool problem = false;
};
// The status after a failed cloud request (no answer, 401, 404/503, 413,
// 429, 507, or the status with the first 60 bytes of the answer).
CloudStatusLine CloudHttpStatusLine(uint32_t status, const std::string& answer);
// Sets that line; a 401 ends the session first.
void CloudStatusForHttp(uint32_t status, const std::string& answer);

void CloudSetConflicts(std::vector<CloudConflict> conflicts);
// save key -> (local hash + cloud hash of the answered conflict, choice).
std::map<std::string, std::pair<std::string, int>> CloudChoices();

// The worker's side: whether a cycle was asked for (taking the request), and
// the start and end of a cycle (a cycle with cloud saves on sets the last
// pass end).
void CloudMarkWorkerStarted();
bool CloudTakeRequest();
void CloudBeginCycle();
void CloudEndCycle(bool passes_ran);

// The worker's wait between cycles: marks it idle (waking CloudWaitIdle),
// waits for a request or 600 s, drops a request seen while a game holds the
// saves and waits again, then marks a cycle busy.
void CloudWaitForCycle();
void CloudSetLastPassEnd();
// Cloud saves off: no status, no problem, no conflicts.
void CloudClearStatusAndConflicts();
// What CloudStartWorker does before the thread starts: enabled from the
// session and the state file, the cycle start, and the first request.
void CloudStartCycles();

// Steady-clock nanoseconds; tests put in a clock of their own.
int64_t CloudNow();
void SetCloudClock(int64_t (*now_ns)());
