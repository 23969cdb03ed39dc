/*
 * Starts and runs two endless service loops that share the one CommandProcessor. The "gpu" loop
 * compares the write pointer register with its own read pointer, executes the ring words between
 * them and publishes the new position. The "vblank" loop waits for each deadline of a
 * VblankSchedule and then raises the graphics interrupt if a callback is set.
 */
#include "gpu/command/gpu_threads.h"

#include <windows.h>

#include <cstdlib>
#include <mutex>

#include "gpu/command/command_processor.h"
#include "gpu/command/gpu_register_file.h"
#include "gpu/command/graphics_interrupt.h"
#include "gpu/command/pm4_executor.h"
#include "gpu/renderer/video_device.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/kernel/threads/guest_call.h"
#include "runtime/kernel/threads/service_threads.h"
#include "runtime/kernel/time/guest_time.h"
#include "runtime/log/log.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
// Older Windows SDK headers do not define this flag.
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

void StartGpuThreads() {
  static std::once_flag once;
  std::call_once(once, [] {
    StartServiceThread("gpu", &GpuThread);
    StartServiceThread("vblank", &VblankThread);
  });
}

bool PollGpuRing(PPCContext& context) {
  CommandProcessor& cp = TheCommandProcessor();
  const uint32_t base = cp.ring_base.load(std::memory_order_acquire);
  const uint32_t size = cp.ring_size.load(std::memory_order_acquire);
  if (base == 0 || size == 0) return false;
  // The modulo keeps the offset inside the ring, and size is known to be nonzero here.
  const uint32_t w = GpuRegisterFile::Read(kRegRingWritePointer) % size;
  const uint32_t r = cp.read_pointer.load(std::memory_order_relaxed);
  if (w == r) return false;
  RendererPhase.exchange("command processor");  // for the watchdog's report
  // The length accounts for wrap-around: size 1024, r = 1000 and w = 8 give (8 + 1024 - 1000) %
  // 1024 = 32 words.
  ExecutePm4Buffer(context, base, r, static_cast<uint32_t>((uint64_t{w} + size - r) % size), size, 0);
  // The read pointer moves to the write pointer also when the pass stopped
  // early at a packet that was not wholly written.
  cp.read_pointer.store(w, std::memory_order_relaxed);
  // Published only after execution, so the guest does not see this stretch as consumed while it is
  // still being read.
  PublishReadPointer(w);
  return true;
}

void GpuThread(PPCContext& context) {
  int64_t idle_start = -1;
  for (;;) {
    if (PollGpuRing(context)) {
      idle_start = -1;
      continue;
    }
    // Spin for the first 2 ms of idleness, then poll once a millisecond.
    const int64_t now = NowNs();
    if (idle_start < 0) idle_start = now;
    if (now - idle_start > 1999999) {
      Sleep(1);
    } else {
      SwitchToThread();
    }
  }
}

int ComputeVblankRate(const char* vblank, const char* framerate, bool* logged) {
  if (vblank) {
    *logged = false;
    // atoi gives 0 for text that is not a number, which the clamp turns into 10.
    const int v = std::atoi(vblank);
    return v < 10 ? 10 : v > 1000 ? 1000 : v;
  }
  *logged = true;
  return framerate && std::atoi(framerate) == 30 ? 60 : 120;
}

int VblankRate() {
  // The static initializer runs once even with concurrent callers, so the line is logged at most
  // once and later environment changes have no effect.
  static const int rate = [] {
    bool logged = false;
    const int r = ComputeVblankRate(std::getenv("VOSK_VBLANK"), std::getenv("VOSK_FRAMERATE"), &logged);
    if (logged) Log("host video: vblank %d Hz (%d fps in games)", r, r / 2);
    return r;
  }();
  return rate;
}

namespace {
void SleepUntil(HANDLE timer, int64_t now, int64_t deadline) {
  if (timer) {
    LARGE_INTEGER due;
    // A deadline 8,333,000 ns ahead gives -83,330.
    due.QuadPart = (now - deadline) / 100;  // negative: relative, 100 ns units
    if (SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
      WaitForSingleObject(timer, INFINITE);
      return;
    }
  }
  // Used when there is no timer or it cannot be set. It sleeps whole milliseconds, then yields
  // with Sleep(0) for the last fraction, rereading the clock each time.
  for (int64_t t = NowNs(); t < deadline; t = NowNs()) {
    const int64_t ms = (deadline - t) / 1000000;
    Sleep(ms > 0 ? static_cast<DWORD>(ms) : 0);
  }
}
}  // namespace

void VblankThread(PPCContext& context) {
  // On failure this is null, and SleepUntil takes its Sleep loop instead.
  HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                        TIMER_ALL_ACCESS);
  VblankSchedule schedule(NowNs(), VblankRate());
  CommandProcessor& cp = TheCommandProcessor();
  for (;;) {
    const int64_t now = NowNs();
    const int64_t deadline = schedule.Next(now);
    // A late tick is not delayed further; its interrupt is raised at once.
    if (now < deadline) SleepUntil(timer, now, deadline);
    // Checked on each tick, so a callback set or removed while the thread runs takes effect
    // without a restart.
    if (cp.interrupt_callback.load(std::memory_order_acquire) != 0) CallGraphicsInterrupt(context, 0, 0);
  }
}
