// One pass of cloud saves: the cloud's list, this PC's saves and the bases
// of the state file, then one action per key, each success recorded at once.
#include <zstd.h>

#include <set>

#include "launcher/online/bundles/save_bundle.h"
#include "launcher/online/bundles/save_places.h"
#include "launcher/online/cloud/cloud_request_helpers.h"
#include "launcher/online/cloud/cloud_state_file.h"
#include "launcher/online/cloud/cloud_worker_state.h"
#include "launcher/online/cloud_sync/cloud_decision.h"
#include "launcher/online/cloud_sync/cloud_list.h"
#include "launcher/online/cloud_sync/cloud_sync.h"
#include "launcher/online/cloud_sync/game_check.h"
#include "launcher/online/cloud_sync/local_saves.h"
#include "launcher/online/relay/relay_request.h"

namespace {

constexpr size_t kMaxUpload = 0x800000;
constexpr unsigned long long kMaxDownloadContent = 0x4100000;
const char kWaitForGame[] = "Cloud saves wait for the game to close";

// What an action tells the loop.
enum class Next { Key, LeaveLoop, EndPass };

struct Pass {
  std::string username;
  std::string token;
  bool* again = nullptr;
  uint64_t xuid = 0;
  CloudState state;
  std::vector<CloudConflict> conflicts;
  int error = 0;
  std::string kept_answer;

  void Fail(int status, const std::string& answer) {
    error = status;
    kept_answer = answer;
  }
  // The failed request's status (0: no answer) as the pass error.
  void FailRequest(uint32_t status, const std::string& answer) {
    Fail(status == 0 ? -1 : static_cast<int>(status), answer);
  }

  // The key's base becomes hash (none when empty); the file gets the pass's
  // bases with the on/off value read again, so a switch of the UI survives.
  Next Record(const std::string& key, const std::string& hash) {
    if (hash.empty()) {
      state.base.erase(key);
    } else {
      state.base[key] = hash;
    }
    state.on = CloudReadState(username).on;
    CloudWriteState(username, state);
    return state.on == 2 ? Next::Key : Next::EndPass;
  }

  Next Upload(const std::string& key, const std::string& local, const std::string& base_header) {
    CloudSetStatus("Saving to the cloud...", false);
    std::unique_lock<std::mutex> lock(CloudContentMutex());
    if (CloudHoldSet()) {
      *again = true;
      return Next::LeaveLoop;
    }
    // The content mutex covers the reading of the files only; the level-9
    // compression runs alongside the reads and ends after the unlock.
    const PackedSaveBundle built = BuildPackedSaveBundle(xuid, key, 9, [&lock] { lock.unlock(); });
    if (built.bundle.empty() || Sha256Hex(built.bundle) != local) {  // changed since the scan
      *again = true;
      return Next::Key;
    }
    const std::string& packed = built.packed;
    if (packed.empty() || packed.size() > kMaxUpload) {
      Fail(413, {});
      return Next::Key;
    }
    std::string answer;
    const uint32_t status =
        RelayRequest("PUT", "/cloud/save", packed, &answer,
                     CloudRequestHeaders(token, key, base_header + "X-Hash: " + local + "\r\n"), kRelayAnswerCap);
    if (status == 201) return Record(key, local);
    if (status == 409) {
      *again = true;
      return Next::Key;
    }
    if (status == 413 || status == 507) {
      Fail(static_cast<int>(status), {});
      return Next::Key;
    }
    FailRequest(status, answer);
    return Next::LeaveLoop;
  }

  Next Download(const std::string& key, const std::string& cloud, int64_t cloud_time) {
    CloudSetStatus("Getting your saves from the cloud...", false);
    std::string answer;
    const uint32_t status =
        RelayRequest("GET", "/cloud/save", {}, &answer, CloudRequestHeaders(token, key, {}), kCloudSaveAnswerCap);
    if (status == 404) {
      *again = true;
      return Next::Key;
    }
    if (status != 200) {
      FailRequest(status, answer);
      return Next::LeaveLoop;
    }
    const unsigned long long content = ZSTD_getFrameContentSize(answer.data(), answer.size());
    if (content == ZSTD_CONTENTSIZE_UNKNOWN || content == ZSTD_CONTENTSIZE_ERROR || content > kMaxDownloadContent ||
        content == 0) {
      *again = true;
      return Next::Key;
    }
    std::string bundle(static_cast<size_t>(content), '\0');
    const size_t got = ZSTD_decompress(bundle.data(), bundle.size(), answer.data(), answer.size());
    if (ZSTD_isError(got) || got != content || Sha256Hex(bundle) != cloud) {
      *again = true;
      return Next::Key;
    }
    // A game started outside the launcher since the pass began must not
    // find its save replaced under it.
    if (GameProcessRunning()) return WaitForGame();
    if (InstallSaveBundle(xuid, key, bundle, cloud_time)) return Record(key, cloud);
    if (CloudHoldSet()) {
      *again = true;
    } else {
      Fail(-2, {});
    }
    return Next::Key;
  }

  Next DeleteHere(const std::string& key) {
    if (GameProcessRunning()) return WaitForGame();
    bool moved = false;
    {
      std::lock_guard<std::mutex> lock(CloudContentMutex());
      if (CloudHoldSet()) {
        *again = true;
        return Next::LeaveLoop;
      }
      moved = BackUpSave(xuid, key);
    }
    if (moved) return Record(key, {});
    Fail(-2, {});
    return Next::Key;
  }

  Next DeleteInCloud(const std::string& key, const std::string& base_header) {
    std::string answer;
    const uint32_t status =
        RelayRequest("DELETE", "/cloud/save", {}, &answer, CloudRequestHeaders(token, key, base_header), kRelayAnswerCap);
    if (status == 200) return Record(key, {});
    if (status == 409) {
      *again = true;
      return Next::Key;
    }
    FailRequest(status, answer);
    return Next::LeaveLoop;
  }

  Next WaitForGame() {
    CloudSetStatus(kWaitForGame, false);
    *again = true;
    return Next::LeaveLoop;
  }
};

}  // namespace

bool CloudSyncPass(const std::string& username, const std::string& token, bool& again) {
  std::string answer;
  const uint32_t status =
      RelayRequest("GET", "/cloud", {}, &answer, CloudRequestHeaders(token, {}, {}), kRelayAnswerCap);
  if (status != 200) {
    CloudStatusForHttp(status, answer);
    return false;
  }
  CloudList cloud;
  if (!ParseCloudList(answer, &cloud)) {
    CloudStatusForHttp(200, "unreadable");
    return false;
  }
  if (CloudHoldSet() || GameProcessRunning()) {
    CloudSetStatus(kWaitForGame, false);
    return false;
  }

  Pass pass;
  pass.username = username;
  pass.token = token;
  pass.again = &again;
  pass.xuid = LocalProfileXuidOrNew();
  if (pass.xuid == 0) {  // no profile and no random bits for a new one: nowhere to put saves
    CloudSetStatus("Cloud saves: a save couldn't be written here", true);
    return false;
  }
  const LocalSaves local = ScanLocalSaves(pass.xuid);
  pass.state = CloudReadState(username);
  // A PC without saves (a fresh one, or one whose saves were wiped) takes
  // everything from the cloud rather than deleting it there.
  if (local.hashes.empty() && local.unusable.empty()) pass.state.base.clear();

  std::set<std::string> keys;
  for (const auto& [key, hash] : local.hashes) keys.insert(key);
  for (const auto& [key, entry] : cloud) keys.insert(key);
  for (const auto& [key, hash] : pass.state.base) keys.insert(key);
  for (const auto& [key, why] : local.unusable) keys.insert(key);
  const std::map<std::string, std::pair<std::string, int>> choices = CloudChoices();

  for (const std::string& key : keys) {
    if (CloudHoldSet()) {
      again = true;
      break;
    }
    // A save that exists here but gives no bundle is neither absent nor
    // known: it is left as it is, its base kept.
    const auto unusable = local.unusable.find(key);
    if (unusable != local.unusable.end()) {
      if (unusable->second == BundleOutcome::TooBig) {
        pass.Fail(413, {});
      } else {
        again = true;
      }
      continue;
    }
    CloudKeyFacts facts;
    const auto l = local.hashes.find(key);
    if (l != local.hashes.end()) facts.local = l->second;
    const auto c = cloud.find(key);
    facts.listed = c != cloud.end();
    const std::string listed = facts.listed ? c->second.hash : "-";
    facts.cloud = listed == "-" ? std::string() : listed;
    facts.cloud_time = facts.listed ? c->second.time : 0;
    const auto b = pass.state.base.find(key);
    if (b != pass.state.base.end()) facts.base = b->second;
    facts.profile_save = key.compare(18, 8, "PROFILE-") == 0;
    if (facts.profile_save && !facts.local.empty()) facts.local_time = SaveNewestTime(pass.xuid, key);
    const auto choice = choices.find(key);
    if (choice != choices.end()) facts.choice = &choice->second;
    const std::string base_header = "X-Base: " + listed + "\r\n";

    Next next = Next::Key;
    switch (DecideCloudAction(facts)) {
      case CloudAction::Record: next = pass.Record(key, facts.local); break;
      case CloudAction::Upload: next = pass.Upload(key, facts.local, base_header); break;
      case CloudAction::Download: next = pass.Download(key, facts.cloud, facts.cloud_time); break;
      case CloudAction::DeleteHere: next = pass.DeleteHere(key); break;
      case CloudAction::DeleteInCloud: next = pass.DeleteInCloud(key, base_header); break;
      case CloudAction::Conflict:
        pass.conflicts.push_back({key, SaveDisplayName(pass.xuid, key), SaveTimeText(SaveNewestTime(pass.xuid, key)),
                                  SaveTimeText(facts.cloud_time), facts.local, facts.cloud});
        break;
    }
    if (next == Next::EndPass) return false;
    if (next == Next::LeaveLoop) break;
  }

  const bool has_conflicts = !pass.conflicts.empty();
  CloudSetConflicts(std::move(pass.conflicts));
  if (pass.error == 0) {
    if (!again) {
      CloudSetStatus(has_conflicts ? "Cloud saves need your choice" : "Saves are in the cloud", has_conflicts);
    }
    return true;
  }
  if (pass.error == -2) {
    CloudSetStatus("Cloud saves: a save couldn't be written here", true);
    return false;
  }
  CloudStatusForHttp(pass.error < 1 ? 0 : static_cast<uint32_t>(pass.error), pass.kept_answer);
  return false;
}
