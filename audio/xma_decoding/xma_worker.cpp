#include "audio/xma_decoding/xma_worker.h"

#include <windows.h>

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

// Waits until the work counter moves on from `seen`, 1 ms at most.
void WaitForWork(uint64_t seen) {
  WorkSignal& signal = XmaWorkSignal();
  std::unique_lock<std::mutex> hold(signal.mutex);
  const auto deadline = std::chrono::steady_clock::now() + kPollEvery;
  signal.wake.wait_until(hold, deadline, [&] { return signal.counter != seen; });
}

uint64_t WorkCounter() {
  WorkSignal& signal = XmaWorkSignal();
  std::lock_guard<std::mutex> hold(signal.mutex);
  return signal.counter;
}
}  // namespace

bool RunXmaPass(const std::vector<ContextRef>& contexts) {
  bool more = false;
  for (const ContextRef& c : contexts) {
    if (!c->enabled.load()) continue;
    std::unique_lock<std::mutex> hold(c->lock, std::try_to_lock);
    if (!hold.owns_lock()) continue;
    if (!c->enabled.load() || !HardwareContext(GuestToHost(c->hardware_address)).Get(kOutputValid)) {
      continue;
    }
    more |= XmaContextStep(*c);
  }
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
    const bool more = RunXmaPass(contexts);
    if (statistics && NowNs() - last_report > kReportEveryNs) {
      ReportXmaStatistics(contexts);
      last_report = NowNs();
    }
    if (!more) WaitForWork(seen);
  }
}

}  // namespace xma
