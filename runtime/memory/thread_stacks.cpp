// DumpThreadStacks: the stacks of the other named threads, for a watchdog
// that finds the game stuck. Each thread is suspended only while its context
// is copied and its frames collected (no lock, no allocation); module names
// are looked up and the lines logged after it runs again, so a thread
// suspended while holding the log mutex, the heap lock or the loader lock
// can't hang the dump.
#include <windows.h>

#include <vector>

#include "runtime/crash/crash_handlers.h"
#include "runtime/crash/crash_log.h"
#include "runtime/log/log.h"
#include "runtime/crash/stack_walk.h"

namespace {

constexpr uint32_t kDumpFrames = 24;

struct ThreadSnapshot {
  const char* name;
  uint32_t id;
  StackFrames frames;
};

bool Snapshot(const RegisteredThread& thread, ThreadSnapshot* out) {
  HANDLE handle = static_cast<HANDLE>(thread.handle);
  DWORD exit_code = 0;
  if (!GetExitCodeThread(handle, &exit_code) || exit_code != STILL_ACTIVE) return false;
  if (SuspendThread(handle) == static_cast<DWORD>(-1)) return false;
  CONTEXT context;
  context.ContextFlags = CONTEXT_CONTROL | CONTEXT_INTEGER | CONTEXT_FLOATING_POINT;
  const bool ok = GetThreadContext(handle, &context) != 0;
  if (ok) CollectFrames(context, kDumpFrames, &out->frames);
  ResumeThread(handle);
  out->name = thread.name;
  out->id = thread.id;
  return ok;
}

}  // namespace

void DumpThreadStacks() {
  const DWORD self = GetCurrentThreadId();
  const std::vector<RegisteredThread> threads = RegisteredThreads();
  // All memory is taken before any thread is suspended.
  std::vector<ThreadSnapshot> snapshots(threads.size());
  std::vector<bool> taken(threads.size(), false);
  for (size_t i = 0; i < threads.size(); ++i) {
    if (threads[i].id != self) taken[i] = Snapshot(threads[i], &snapshots[i]);
  }
  const uint64_t main_base = MainModuleBase();
  for (size_t i = 0; i < threads.size(); ++i) {
    if (!taken[i]) continue;
    CrashLog("thread '%s' (host id %lu):", snapshots[i].name,
             static_cast<unsigned long>(snapshots[i].id));
    LogFrames(snapshots[i].frames, main_base);
  }
}
