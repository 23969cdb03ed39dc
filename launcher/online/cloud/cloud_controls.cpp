// The cloud-save controls and read-outs of the UI.
#include <algorithm>
#include <atomic>
#include <climits>
#include <chrono>
#include <condition_variable>

#include "launcher/online/account_store.h"
#include "launcher/online/cloud/cloud_state_file.h"
#include "launcher/online/cloud/cloud_worker_state.h"
#include "launcher/online/file_bytes.h"

namespace {

constexpr int64_t kSecond = 1000000000LL;

// State shared by the UI and the worker, read and written under g_cloud_mutex. A request stays set
// until a cycle takes it; busy then stays set until that cycle ends.
struct CloudRecord {
  bool request = false;
  bool busy = false;
  int64_t cycle_start = 0;
  // 0 means no pass has ended yet, which CloudRequestSyncIfIdle takes as leave to ask at once.
  int64_t last_pass_end = 0;
  std::string status;
  std::string project_status;
  bool problem = false;
  std::vector<CloudConflict> conflicts;
  // By save key: the local and cloud hashes joined, and the choice. The hashes tie an answer to
  // the two contents it was given for.
  std::map<std::string, std::pair<std::string, int>> choices;
};

std::mutex g_cloud_mutex;
// g_wake tells the worker of a request; g_idle tells CloudWaitIdle that a cycle has ended.
std::condition_variable g_wake;
std::condition_variable g_idle;
CloudRecord g_cloud;
std::mutex g_content_mutex;
std::atomic<bool> g_enabled{false};
std::atomic<bool> g_hold{false};
std::atomic<bool> g_worker_started{false};

int64_t SteadyNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
// Replaceable, so tests can move time by hand; a null clock brings SteadyNow back.
std::atomic<int64_t (*)()> g_clock{&SteadyNow};

}  // namespace

int64_t CloudNow() { return g_clock.load()(); }
void SetCloudClock(int64_t (*now_ns)()) { g_clock = now_ns ? now_ns : &SteadyNow; }

std::mutex& CloudContentMutex() { return g_content_mutex; }
bool CloudHoldSet() { return g_hold.load(); }
bool CloudEnabled() { return g_enabled.load(); }
void CloudStoreEnabled(bool on) { g_enabled.exchange(on); }

void CloudSetStatus(const std::string& text, bool problem) {
  std::lock_guard<std::mutex> lock(g_cloud_mutex);
  g_cloud.status = text;
  g_cloud.problem = problem;
}

void CloudSetProjectStatus(const std::string& text) {
  std::lock_guard<std::mutex> lock(g_cloud_mutex);
  g_cloud.project_status = text;
}

CloudStatusLine CloudHttpStatusLine(uint32_t status, const std::string& answer) {
  switch (status) {
    case 0: return {"Cloud saves: no connection", true};
    // No message here: CloudStatusForHttp ends the session for this status, and the empty line
    // clears an older problem.
    case 401: return {"", false};
    case 404:
    case 503: return {"Cloud saves aren't available right now", true};
    case 413: return {"A save is too big for the cloud", true};
    case 429: return {"Cloud saves: too many uploads today", true};
    case 507: return {"Your cloud storage is full", true};
    default:
      // At most 60 bytes of the answer are shown, which keeps the line short.
      return {"Cloud saves: a problem (" + std::to_string(status) + " " + answer.substr(0, 60) + ")", true};
  }
}

void CloudStatusForHttp(uint32_t status, const std::string& answer) {
  // The session ends before the status changes (the account mutex alone).
  if (status == 401) ClearSession();
  CloudStatusLine line = CloudHttpStatusLine(status, answer);
  CloudSetStatus(line.text, line.problem);
}

void CloudSetConflicts(std::vector<CloudConflict> conflicts) {
  std::lock_guard<std::mutex> lock(g_cloud_mutex);
  g_cloud.conflicts = std::move(conflicts);
}

std::map<std::string, std::pair<std::string, int>> CloudChoices() {
  std::lock_guard<std::mutex> lock(g_cloud_mutex);
  return g_cloud.choices;
}

void CloudMarkWorkerStarted() { g_worker_started.exchange(true); }

// Reads and clears under one lock, so one request is handed out once.
bool CloudTakeRequest() {
  std::lock_guard<std::mutex> lock(g_cloud_mutex);
  const bool asked = g_cloud.request;
  g_cloud.request = false;
  return asked;
}

void CloudBeginCycle() {
  std::lock_guard<std::mutex> lock(g_cloud_mutex);
  // Cleared at the start, not the end: a request made while the cycle runs stays set and leads to
  // another one.
  g_cloud.request = false;
  g_cloud.busy = true;
  g_cloud.cycle_start = CloudNow();
}

void CloudEndCycle(bool passes_ran) {
  std::lock_guard<std::mutex> lock(g_cloud_mutex);
  g_cloud.busy = false;
  // A cycle without passes leaves the old time, so it doesn't start a new two-minute pause.
  if (passes_ran) g_cloud.last_pass_end = CloudNow();
  g_idle.notify_all();
}

void CloudConflict::Choose(int choice) const {
  {
    std::lock_guard<std::mutex> lock(g_cloud_mutex);
    g_cloud.choices[key] = {local_hash + cloud_hash, choice};
    std::vector<CloudConflict>& list = g_cloud.conflicts;
    // A copy, because erasing moves list elements, and this object's key would change if it were
    // one of them.
    const std::string answered = key;
    // Runs backwards, so an erase doesn't shift the entries still to be checked. Every entry with
    // the key goes, duplicates too.
    for (size_t i = list.size(); i-- > 0;) {
      if (list[i].key == answered) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  // Called after the block closes, since CloudRequestSync locks g_cloud_mutex again and the mutex
  // isn't recursive.
  CloudRequestSync();
}

// The worker's wait between cycles: it reports the last one as over, then sleeps until a request
// comes or 600 seconds pass. On return the request is taken and busy is set.
void CloudWaitForCycle() {
  std::unique_lock<std::mutex> lock(g_cloud_mutex);
  for (;;) {
    g_cloud.busy = false;
    g_idle.notify_all();
    const int64_t start = CloudNow();
    // Stops at INT64_MAX when the clock is within 600 seconds of it, as the sum would overflow.
    const int64_t deadline = start > INT64_MAX - 600 * kSecond ? INT64_MAX : start + 600 * kSecond;
    // Checked again after each wake-up, so a spurious one only leads to another wait.
    while (!g_cloud.request) {
      const int64_t now = CloudNow();
      if (now >= deadline) break;
      // Whole milliseconds, a part of one counting as one; at most a day.
      const int64_t ms = std::min<int64_t>((deadline - now + 999999) / 1000000, 86400000LL);
      // Rounding up avoids a zero wait that would spin: 1 ns left gives 1 ms. The lock is free
      // during the wait, so requests can come in.
      g_wake.wait_for(lock, std::chrono::milliseconds(ms));
    }
    g_cloud.request = false;
    // A game holds the save folders: the cycle is dropped (the release asks
    // for a new one).
    if (g_hold.load()) continue;
    // Set under the same lock that cleared the request, so CloudWaitIdle can't see a false idle
    // moment between the two.
    g_cloud.busy = true;
    g_cloud.cycle_start = CloudNow();
    return;
  }
}

void CloudSetLastPassEnd() {
  std::lock_guard<std::mutex> lock(g_cloud_mutex);
  g_cloud.last_pass_end = CloudNow();
}

void CloudClearStatusAndConflicts() {
  std::lock_guard<std::mutex> lock(g_cloud_mutex);
  g_cloud.status.clear();
  g_cloud.problem = false;
  g_cloud.conflicts.clear();
}

// Sets the request itself, because CloudRequestSync does nothing until the worker is marked as
// started. The new cycle_start lets CloudShowsBusy count its 20 seconds from here.
void CloudStartCycles() {
  CloudStoreEnabled(IsSignedIn() && CloudSavesSetting() == 2);
  {
    std::lock_guard<std::mutex> lock(g_cloud_mutex);
    g_cloud.cycle_start = CloudNow();
    g_cloud.request = true;
  }
  CloudMarkWorkerStarted();
  g_wake.notify_all();
}

// 2 is on and 1 is off, also the answer when signed out; 0 stands for an account that hasn't
// chosen.
int CloudSavesSetting() {
  const std::string username = AccountUsername();
  if (username.empty()) return 1;
  return CloudReadState(username).on;
}

void CloudSetEnabled(bool on) {
  const std::string username = AccountUsername();
  if (username.empty()) return;
  // The choice is stored before the flag and the request, so a woken worker finds the new setting.
  CloudUpdateState(username, [on](CloudState& state) { state.on = on ? 2 : 1; });
  CloudStoreEnabled(on);
  CloudRequestSync();
}

std::string CloudPreviousAccount() {
  std::string last = ReadFileBytes(CloudLastFilePath());
  while (!last.empty() && (last.back() == '\r' || last.back() == '\n')) last.pop_back();
  // Empty when the recorded name is the current account, so a result means a different account or
  // none signed in.
  return last == AccountUsername() ? std::string() : last;
}

void CloudRequestSync() {
  // Without a running worker a request would only keep CloudWaitIdle waiting.
  if (!g_worker_started.load()) return;
  {
    std::lock_guard<std::mutex> lock(g_cloud_mutex);
    g_cloud.request = true;
  }
  g_wake.notify_all();
}

void CloudRequestSyncIfIdle() {
  {
    std::lock_guard<std::mutex> lock(g_cloud_mutex);
    if (g_cloud.busy) return;
    // With a pass ended at 1000 s, a call at 1119 s is dropped and one at 1120 s goes through.
    if (g_cloud.last_pass_end != 0 && CloudNow() - g_cloud.last_pass_end < 120 * kSecond) return;
  }
  CloudRequestSync();
}

void CloudHold() {
  // Waits for whoever holds the content mutex, so the flag can't change in the middle of work done
  // under it.
  std::lock_guard<std::mutex> lock(g_content_mutex);
  g_hold.exchange(true);
}

void CloudRelease() {
  // Cleared before the request; otherwise the woken worker could still see the hold and drop the
  // cycle.
  g_hold.exchange(false);
  CloudRequestSync();
}

void CloudWaitIdle(int seconds) {
  if (!g_enabled.load() || seconds <= 0) return;
  std::unique_lock<std::mutex> lock(g_cloud_mutex);
  // A request not yet begun counts as work too. The caller isn't told whether idle or the time
  // limit ended the wait.
  g_idle.wait_for(lock, std::chrono::seconds(seconds), [] { return !g_cloud.busy && !g_cloud.request; });
}

bool CloudShowsBusy() {
  std::lock_guard<std::mutex> lock(g_cloud_mutex);
  const bool saving = g_cloud.status.size() >= 6 && g_cloud.status.compare(0, 6, "Saving") == 0;
  // The 20 seconds run from cycle_start, so a long cycle stops showing as busy; a "Saving" status
  // already says what is happening.
  return g_enabled.load() && (g_cloud.busy || g_cloud.request) && CloudNow() - g_cloud.cycle_start < 20 * kSecond &&
         !saving;
}

std::string CloudStatusText() {
  std::lock_guard<std::mutex> lock(g_cloud_mutex);
  return g_cloud.status;
}

bool CloudHasProblem() {
  std::lock_guard<std::mutex> lock(g_cloud_mutex);
  return g_cloud.problem;
}

std::string CloudProjectStatusText() {
  std::lock_guard<std::mutex> lock(g_cloud_mutex);
  return g_cloud.project_status;
}

std::vector<CloudConflict> CloudConflicts() {
  std::lock_guard<std::mutex> lock(g_cloud_mutex);
  return g_cloud.conflicts;
}
