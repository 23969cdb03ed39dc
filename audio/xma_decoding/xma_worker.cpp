#include "audio/xma_decoding/xma_worker.h"

#include <windows.h>

#include <immintrin.h>

#include "audio/xma/xma_hardware_context.h"
#include "audio/xma_decoding/xma_context_step.h"
#include "audio/xma_decoding/xma_decoding_statistics.h"
#include "audio/xma_decoding/xma_report.h"
#include "runtime/kernel/time/guest_time.h"
#include "runtime/memory/guest_memory.h"

namespace xma {
namespace {
constexpr int64_t kReportEveryNs = 10'000'000'000;
constexpr int64_t kPollEveryNs = 1'000'000;

// A worker that has just had a context's turn watches the counter this long
// (counted from the last moment any worker was in a turn) before it sleeps:
// the game usually drains the ring and hands the context back within that
// time, and waking a sleeping thread costs the game's signalling thread and
// the sleeper far more than the watch (tens of microseconds under Wine).
constexpr int64_t kWatchAfterWorkNs = 200'000;
constexpr int64_t kRetryBusyNs = 20'000;
// When work comes, a worker that had none in its last pass lets this much
// time pass before its own: the worker that had it usually takes the context
// again, and its decoder's state is still in that core's cache.
constexpr int64_t kIdleWorkerGraceNs = 20'000;

// Waits until the work counter moves on from `seen`, 1 ms at most, asleep
// on the work signal (counted among its sleepers, so that it is woken).
void WaitForWork(uint64_t seen) {
  WorkSignal& signal = XmaWorkSignal();
  std::unique_lock<kernel::HostMutex> hold(signal.mutex);
  const int64_t deadline = NowNs() + kPollEveryNs;
  signal.sleepers.fetch_add(1);
  for (int64_t left = kPollEveryNs; signal.counter.load() == seen && left > 0;
       left = deadline - NowNs()) {
    signal.wake.wait_for_ns(hold, left);
  }
  signal.sleepers.fetch_sub(1);
}

// Context steps running on any worker: while one runs (it may decode a
// packet for a while), a watching worker keeps watching, as that step ends
// in a hand-over that the game answers soon.
std::atomic<int> g_steps_running{0};

// One moment of a watch: a pause of the core, or, for a worker that had no
// work, the rest of its time slice to any thread that wants it (the game's
// own threads come first; such a worker is not the one in a hurry).
void WatchMoment(bool yield) {
  if (yield) {
    SwitchToThread();
  } else {
    _mm_pause();
  }
}

// Watches the counter without sleeping, for `ns` after the last moment a
// step ran on another worker; true when it moved on.
bool WatchForWork(uint64_t seen, int64_t ns, bool yield) {
  const WorkSignal& signal = XmaWorkSignal();
  int64_t until = NowNs() + ns;
  const int moments_per_look_at_the_clock = yield ? 4 : 64;
  for (;;) {
    for (int k = 0; k < moments_per_look_at_the_clock; ++k) {
      if (signal.counter.load(std::memory_order_acquire) != seen) return true;
      WatchMoment(yield);
    }
    const int64_t now = NowNs();
    if (g_steps_running.load(std::memory_order_relaxed) != 0) until = now + ns;
    if (now >= until) return false;
  }
}

void PauseFor(int64_t ns) {
  for (const int64_t until = NowNs() + ns; NowNs() < until;) WatchMoment(true);
}

uint64_t WorkCounter() { return XmaWorkSignal().counter.load(std::memory_order_acquire); }

// After a pass in which no context asked for more at once.
void AwaitWork(uint64_t seen, const XmaPassOutcome& outcome) {
  const bool idle = !outcome.worked;
  // A context whose lock was held (an import of the game, or another
  // worker) is tried again shortly: the import that held it may not signal.
  // Otherwise a worker that had a context's turn watches for the game's
  // answer before it sleeps.
  if (outcome.busy || outcome.stepped) {
    const bool signalled =
        WatchForWork(seen, outcome.busy ? kRetryBusyNs : kWatchAfterWorkNs, idle);
    if (signalled && idle) PauseFor(kIdleWorkerGraceNs);
    if (signalled || outcome.busy) return;
  }
  WaitForWork(seen);
}
}  // namespace

bool RunXmaPass(const std::vector<ContextRef>& contexts, XmaPassOutcome* outcome) {
  bool more = false;
  XmaPassOutcome seen_now;
  for (const ContextRef& c : contexts) {
    if (!c->enabled.load()) continue;
    std::unique_lock<kernel::HostMutex> hold(c->lock, std::try_to_lock);
    if (!hold.owns_lock()) {
      seen_now.busy = true;
      continue;
    }
    const HardwareContext record(GuestToHost(c->hardware_address));
    if (!c->enabled.load() || !record.Get(kOutputValid)) continue;
    const uint32_t write_before = record.Get(kOutputWriteOffset);
    const uint64_t fed_before = c->packets_fed;
    g_steps_running.fetch_add(1, std::memory_order_relaxed);
    more |= XmaContextStep(*c);
    g_steps_running.fetch_sub(1, std::memory_order_relaxed);
    seen_now.stepped = true;
    // Blocks written move the write offset, or fill the ring and clear its
    // valid bit; a packet fed counts.
    seen_now.worked |= record.Get(kOutputWriteOffset) != write_before || !record.Get(kOutputValid) ||
                       c->packets_fed != fed_before;
  }
  if (outcome) *outcome = seen_now;
  return more;
}

void XmaWorkerThread(bool statistics) {
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
  DecodingStatistics& s = XmaDecodingStatistics();
  int64_t last_report = NowNs();
  int64_t previous_start = 0;
  std::vector<ContextRef> contexts;  // each pass's snapshot, its storage kept
  for (;;) {
    const int64_t start = NowNs();
    if (previous_start != 0) RaiseToAtLeast(s.longest_pass_ns, start - previous_start);
    previous_start = start;
    const uint64_t seen = WorkCounter();
    XmaContextSnapshot(contexts);
    XmaPassOutcome outcome;
    const bool more = RunXmaPass(contexts, &outcome);
    if (statistics && NowNs() - last_report > kReportEveryNs) {
      ReportXmaStatistics(contexts);
      last_report = NowNs();
    }
    if (!more) AwaitWork(seen, outcome);
    contexts.clear();  // the snapshot's references go
  }
}

}  // namespace xma
