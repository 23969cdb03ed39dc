// The watchdog: a thread that notices when nothing has been presented for
// more than 3 seconds and logs what the renderer was doing, the GPU ring
// pointers and every thread's stack, once per stall.
#pragma once
#include <atomic>
#include <cstdint>

// NowNs of the last present; 0 before the first.
extern std::atomic<int64_t> LastPresentNs;

void StartWatchdog();

// One look of the watchdog at now_ns (its loop calls it every second):
// answers whether a stall is to be reported now. `reported` is the
// thread's own flag; it is cleared once presents are less than 1 s old.
bool WatchdogShouldReport(int64_t last_present_ns, int64_t now_ns, bool& reported);
