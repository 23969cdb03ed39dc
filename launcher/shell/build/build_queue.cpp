/*
 * Builds the games' code folders one at a time on a worker thread. QueueBuild adds an id under
 * mutex_ and wakes the worker, which takes the front id and runs BuildGame; that run reports back
 * through the BuildHost overrides, and callers poll the status and collect finished ids. mutex_
 * guards the queue, the statuses, the finished ids and the running tool's handles. The base
 * folder, kit ids and payload offset are read without it, so LoadKit has to come before any other
 * use of the queue. StopBuilds sets the stop flag, ends a running tool and joins the worker.
 */
#include "launcher/shell/build/build_queue.h"

#include <windows.h>

#include <fstream>

#include "launcher/shell/build/build_run.h"
#include "launcher/shell/build/build_run_folders.h"
#include "launcher/shell/build/kit_header.h"
#include "runtime/log/text_convert.h"

namespace {

constexpr char kWaitingText[] = "Waiting for the other game";

// The header's bytes: the magic and count first, then as many entries as the
// count names (less when the file is short).
std::string ReadHeaderBytes(const std::filesystem::path& kit_file) {
  std::ifstream in(kit_file, std::ios::binary);
  if (!in) return {};
  std::string bytes(kKitMagicSize + 4, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // After a short first read the stream has failed, so the second read adds nothing and the bytes
  // end where the file did.
  bytes.resize(static_cast<size_t>(in.gcount()));
  const size_t whole = KitHeaderSize(bytes);
  if (whole > bytes.size()) {
    const size_t had = bytes.size();
    bytes.resize(whole);
    in.read(bytes.data() + had, static_cast<std::streamsize>(whole - had));
    bytes.resize(had + static_cast<size_t>(in.gcount()));
  }
  return bytes;
}

}  // namespace

BuildQueue::~BuildQueue() { StopBuilds(); }

void BuildQueue::LoadKit(const std::filesystem::path& base_folder) {
  base_folder_ = base_folder;
  KitHeader header;
  // A short or inconsistent header is refused whole: no game can be built,
  // so no card waits for a worker that never starts.
  if (!ParseKitHeader(ReadHeaderBytes(base_folder / L"kit.pak"), &header)) return;
  kit_ids_ = std::move(header.kit_ids);
  payload_offset_ = header.payload_offset;
  worker_ = std::thread([this] { Worker(); });
}

std::optional<std::string> BuildQueue::KitId(const std::string& game_id) const {
  const auto it = kit_ids_.find(game_id);
  if (it == kit_ids_.end()) return std::nullopt;
  return it->second;
}

bool BuildQueue::NeedsBuild(const std::string& game_id, const std::filesystem::path& game_folder) const {
  const std::optional<std::string> kit_id = KitId(game_id);
  if (!kit_id) return false;
  // A game whose folder lies elsewhere is played with the code it has.
  if (game_folder != base_folder_ / std::filesystem::path(Utf8ToWide(game_id))) {
    return false;
  }
  return BuiltKitId(game_folder) != *kit_id;
}

void BuildQueue::QueueBuild(const std::string& game_id) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    BuildStatus& status = status_[game_id];
    // busy covers both queued and running, so a repeated request is dropped; a game whose build
    // ended, even in failure, can be queued again.
    if (status.busy || !kit_ids_.count(game_id)) return;
    status = BuildStatus{true, true, 0, kWaitingText, {}};
    queue_.push_back(game_id);
  }
  wake_.notify_one();
}

BuildStatus BuildQueue::GetBuildStatus(const std::string& game_id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = status_.find(game_id);
  return it == status_.end() ? BuildStatus{} : it->second;
}

void BuildQueue::SetBuildStatus(const std::string& game_id, bool busy, float progress, const std::string& text,
                                const std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Replaces the whole entry with waiting cleared, so the build's first report ends the waiting
  // state.
  status_[game_id] = BuildStatus{busy, false, progress, text, error};
}

std::optional<std::string> BuildQueue::TakeBuiltGame() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (built_.empty()) return std::nullopt;
  std::string id = std::move(built_.back());
  built_.pop_back();
  return id;
}

void BuildQueue::AddBuiltGame(const std::string& game_id) {
  std::lock_guard<std::mutex> lock(mutex_);
  built_.push_back(game_id);
}

namespace {

void EndTool(void* job, void* process) {
  if (job) TerminateJobObject(job, 1);
  if (process) TerminateProcess(process, 1);
}

}  // namespace

void BuildQueue::RecordRunningTool(void* job, void* process) {
  std::lock_guard<std::mutex> lock(mutex_);
  running_job_ = job;
  running_process_ = process;
  // A stop can come after the tool started but before this call, when StopBuilds has no handles to
  // end. Both run under mutex_, so whichever comes second ends the tool.
  if (stop_.load()) EndTool(job, process);
}

void BuildQueue::ClearRunningTool() {
  std::lock_guard<std::mutex> lock(mutex_);
  running_job_ = nullptr;
  running_process_ = nullptr;
}

void BuildQueue::StopBuilds() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under mutex_, so the worker can't miss the notify between testing its condition and
    // going to sleep.
    stop_.store(true);
    // The whole job: the tool and any child it started, so that no child
    // holding the tool's pipe keeps the worker (and the exit) waiting.
    if (running_process_) EndTool(running_job_, running_process_);
  }
  wake_.notify_one();
  // A second call, such as the destructor's after an explicit stop, finds nothing left to join.
  if (worker_.joinable()) worker_.join();
}

void BuildQueue::Worker() {
  for (;;) {
    std::string game_id;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stop_.load() || !queue_.empty(); });
      // Tested before the queue is read, so ids still waiting at a stop are dropped unbuilt.
      if (stop_.load()) return;
      game_id = std::move(queue_.front());
      queue_.pop_front();
    }
    // Runs without mutex_, because the build's own reports lock it and callers ask for the status
    // meanwhile.
    BuildCaught(game_id);
  }
}

void BuildQueue::BuildCaught(const std::string& game_id) {
  try {
    BuildGame(*this, game_id);
    return;
  } catch (const std::exception&) {
  }
  // An unexpected failure (no memory, say) fails this build instead of
  // ending the launcher; the card offers to try again.
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The exception may have skipped ClearRunningTool, so a tool still on record is ended before
    // the folder it runs from is removed.
    if (running_process_) EndTool(running_job_, running_process_);
    running_job_ = nullptr;
    running_process_ = nullptr;
  }
  // Drops any keep-awake request left on this thread; the state belongs to the calling thread, so
  // this has to run on the worker.
  SetThreadExecutionState(ES_CONTINUOUS);
  RemoveTreeWithRetries(base_folder_ / L"kit.part");
  if (stop_.load()) {
    RemoveTree(base_folder_ / std::filesystem::path(Utf8ToWide(game_id)) / L"code.part");
    return;
  }
  SetBuildStatus(game_id, false, 0, {}, kBuildFailed);
}

BuildQueue& Builds() {
  static BuildQueue queue;
  return queue;
}

void LoadKit(const std::filesystem::path& base_folder) { Builds().LoadKit(base_folder); }
bool NeedsBuild(const std::string& game_id, const std::filesystem::path& game_folder) {
  return Builds().NeedsBuild(game_id, game_folder);
}
void QueueBuild(const std::string& game_id) { Builds().QueueBuild(game_id); }
BuildStatus GetBuildStatus(const std::string& game_id) { return Builds().GetBuildStatus(game_id); }
std::optional<std::string> TakeBuiltGame() { return Builds().TakeBuiltGame(); }
void StopBuilds() { Builds().StopBuilds(); }
