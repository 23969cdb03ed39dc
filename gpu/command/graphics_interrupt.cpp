/*
 * Runs the registered guest callback on the calling thread, one call at a time, with the thread's
 * processor number replaced for the length of the call and put back afterwards.
 */
#include "gpu/command/graphics_interrupt.h"

#include <mutex>

#include "gpu/command/command_processor.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/kernel/threads/guest_call.h"

void CallGraphicsInterrupt(PPCContext& context, uint32_t source, uint8_t processor) {
  CommandProcessor& cp = TheCommandProcessor();
  std::lock_guard<RecursiveLock> hold(cp.interrupt_mutex);
  const uint32_t callback = cp.interrupt_callback.load(std::memory_order_acquire);
  // Zero means that no callback is registered, and nothing is called.
  if (callback != 0) {
    // The callback reads which processor it interrupts from the thread's
    // processor control region.
    uint8_t* processor_byte = GuestToHost(static_cast<uint32_t>(context.r13) + 0x10C);
    const uint8_t saved = *processor_byte;
    *processor_byte = processor;
    GuestCall(context, callback, {source, cp.interrupt_context.load(std::memory_order_acquire)});
    *processor_byte = saved;
  }
}
