/*
 * Runs the loop that calls a client's guest callback at a steady pace, and counts such threads per
 * slot. The starter counts a thread before it exists, and the thread uncounts itself once its loop
 * has ended, so a running one is not missed. The claim is checked at the start of each period, so
 * a released client may still get the calls of the period under way.
 */
#include "audio/render_driver/render_driver_thread.h"

#include <windows.h>

#include <system_error>

#include "audio/output/audio_output.h"
#include "audio/render_driver/render_driver_clients.h"
#include "audio/render_driver/render_driver_pacing.h"
#include "runtime/kernel/threads/guest_call.h"
#include "runtime/kernel/threads/service_threads.h"
#include "runtime/kernel/time/guest_time.h"

namespace {
// Reads the clock again after each Sleep, so one that ends early is followed by another. A
// deadline already past returns at once.
void SleepUntil(int64_t deadline) {
  for (int64_t now = NowNs(); now < deadline; now = NowNs()) {
    Sleep(SleepMillisecondsFor(deadline - now));
  }
}
}  // namespace

void RenderDriverThread(PPCContext& ctx, int slot_index, uint32_t generation) {
  RenderDriverSlot& slot = RenderDriverSlotAt(slot_index);
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
  int64_t deadline = NowNs() + kFirstWaitNs;
  SleepUntil(deadline);
  const bool running = StartAudioOutput();
  while (RenderDriverClaimCurrent(slot_index, generation)) {
    const uint32_t queued = running ? QueuedAudioBuffers() : kSilentQueued;
    const int calls = RenderCallsThisPeriod(running, queued);
    for (int k = 0; k < calls; ++k) {
      GuestCall(ctx, slot.callback.load(std::memory_order_acquire),
                {slot.argument_word.load(std::memory_order_acquire)});
    }
    const int64_t now = NowNs();
    deadline = NextRenderDeadline(deadline, now);
    if (now < deadline) SleepUntil(deadline);
  }
}

bool StartRenderDriverThread(int slot_index, uint32_t generation) {
  RenderDriverSlot& slot = RenderDriverSlotAt(slot_index);
  slot.threads.fetch_add(1, std::memory_order_acq_rel);
  try {
    StartServiceThread("audio", [slot_index, generation](PPCContext& ctx) {
      RenderDriverThread(ctx, slot_index, generation);
      RenderDriverSlotAt(slot_index).threads.fetch_sub(1, std::memory_order_acq_rel);
    });
  } catch (const std::system_error&) {
    // No thread started, so nothing else would take this count back.
    slot.threads.fetch_sub(1, std::memory_order_acq_rel);
    return false;
  }
  return true;
}
