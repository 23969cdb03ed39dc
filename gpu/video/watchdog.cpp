/*
 * Looks once a second at the time PresentFrame last stamped and logs the renderer's state when it
 * is too old. The decision sits in WatchdogShouldReport, which gets its times as arguments and can
 * be tested without the thread. The thread sets the reported flag after a report; the function
 * clears it when frames flow again.
 */
#include "gpu/video/watchdog.h"

#include <windows.h>

#include <thread>

#include "gpu/renderer/video_device.h"
#include "runtime/crash/crash_handlers.h"
#include "runtime/kernel/time/guest_time.h"
#include "runtime/log/log.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"

std::atomic<int64_t> LastPresentNs{0};

namespace {
// CP_RB_RPTR and CP_RB_WPTR in the GPU register page.
constexpr uint32_t kRingReadPointer = 0x7FC80710;
constexpr uint32_t kRingWritePointer = 0x7FC80714;

// A page that is not committed reads as 0, so the report itself does not fault on it.
uint32_t RingWord(uint32_t guest) { return GuestRangeCommitted(guest, 4) ? LoadBE32(GuestToHost(guest)) : 0; }

[[noreturn]] void WatchdogThread() {
  RegisterThread("watchdog");
  bool reported = false;
  for (;;) {
    Sleep(1000);
    const int64_t last = LastPresentNs.load();
    const int64_t now = NowNs();
    if (!WatchdogShouldReport(last, now, reported)) continue;
    uint32_t reason = 0;
    if (gfx::Device* device = GetRenderDevice()) reason = static_cast<uint32_t>(device->native()->GetDeviceRemovedReason());
    Log("host video: no frame for %lld ms; renderer phase '%s'; device removed reason %08X; ring read %X write %X",
        static_cast<long long>((now - last) / 1000000), RendererPhase.load(), reason, RingWord(kRingReadPointer),
        RingWord(kRingWritePointer));
    // The second reading shows whether the ring pointers still move during the stall or stand
    // still.
    Sleep(2000);
    Log("host video: 2 s later, ring read %X write %X", RingWord(kRingReadPointer), RingWord(kRingWritePointer));
    reported = true;
    DumpThreadStacks();
  }
}
}  // namespace

bool WatchdogShouldReport(int64_t last_present_ns, int64_t now_ns, bool& reported) {
  if (last_present_ns == 0) return false;  // nothing presented yet
  const int64_t elapsed = now_ns - last_present_ns;
  // From 1 s up to the limit the flag keeps its value, so one slow frame after a stall does not
  // re-arm the report.
  if (elapsed < 3000000001LL || reported) {
    if (elapsed < 1000000000LL) reported = false;
    return false;
  }
  return true;
}

// Detached because the loop never returns, so a join would never finish.
void StartWatchdog() { std::thread(WatchdogThread).detach(); }
