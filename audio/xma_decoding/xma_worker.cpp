#include "audio/xma_decoding/xma_worker.h"

#include <windows.h>

#include <immintrin.h>

#include <chrono>

#include "audio/xma/xma_hardware_context.h"
#include "audio/xma_decoding/xma_context_step.h"
#include "audio/xma_decoding/xma_decoding_statistics.h"
#include "audio/xma_decoding/xma_report.h"
#include "runtime/kernel/time/guest_time.h"
#include "runtime/memory/guest_memory.h"

namespace xma {
namespace {
constexpr int64_t kReportEveryNs = 10'000'000'000;
constexpr auto kPollEvery = std::chrono::milliseconds(1);

// A worker that has just decoded watches the counter this long before it
// sleeps: the game usually drains the ring and hands the context back within
// that time, and waking a sleeping thread costs far more than the watch.
constexpr int64_t kWatchAfterWorkNs = 200'000;
constexpr int64_t kRetryBusyNs = 20'000;

// Waits until the work counter moves on from `seen`, 1 ms at most.
void WaitForWork(uint64_t seen) {
  WorkSignal& signal = XmaWorkSignal();
  std::unique_lock<std::mutex> hold(signal.mutex);
  const auto deadline = std::chrono::steady_clock::now() + kPollEvery;
  signal.wake.wait_until(hold, deadline, [&] { return signal.counter.load() != seen; });
}

// Watches the counter for `ns` without sleeping; true when it moved on.
bool WatchForWork(uint64_t seen, int64_t ns) {
  const WorkSignal& signal = XmaWorkSignal();
  const int64_t until = NowNs() + ns;
  for (;;) {
    for (int k = 0; k < 64; ++k) {
      if (signal.counter.load(std::memory_order_acquire) != seen) return true;
      _mm_pause();
    }
    if (NowNs() >= until) return false;
  }
}

uint64_t WorkCounter() { return XmaWorkSignal().counter.load(std::memory_order_acquire); }
}  // namespace

bool RunXmaPass(const std::vector<ContextRef>& contexts, XmaPassOutcome* outcome) {
  bool more = false;
  XmaPassOutcome seen_now;
  for (const ContextRef& c : contexts) {
    if (!c->enabled.load()) continue;
    std::unique_lock<std::mutex> hold(c->lock, std::try_to_lock);
    if (!hold.owns_lock()) {
      seen_now.busy = true;
      continue;
    }
    if (!c->enabled.load() || !HardwareContext(GuestToHost(c->hardware_address)).Get(kOutputValid)) {
      continue;
    }
    more |= XmaContextStep(*c);
    seen_now.stepped = true;
  }
  if (outcome) *outcome = seen_now;
  return more;
}

void XmaWorkerThread(bool statistics) {
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
  DecodingStatistics& s = XmaDecodingStatistics();
  int64_t last_report = NowNs();
  int64_t previous_start = 0;
  for (;;) {
    const int64_t start = NowNs();
    if (previous_start != 0) RaiseToAtLeast(s.longest_pass_ns, start - previous_start);
    previous_start = start;
    const uint64_t seen = WorkCounter();
    const std::vector<ContextRef> contexts = XmaContextSnapshot();
    XmaPassOutcome outcome;
    const bool more = RunXmaPass(contexts, &outcome);
    if (statistics && NowNs() - last_report > kReportEveryNs) {
      ReportXmaStatistics(contexts);
      last_report = NowNs();
    }
    if (more) continue;
    // A context whose lock was held (an import of the game, or another
    // worker) is tried again shortly: the import that held it may not signal.
    if (outcome.busy) {
      WatchForWork(seen, kRetryBusyNs);
      continue;
    }
    if (outcome.stepped && WatchForWork(seen, kWatchAfterWorkNs)) continue;
    WaitForWork(seen);
  }
}

}  // namespace xma
