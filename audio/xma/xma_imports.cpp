// The 17 XMA imports. Each works on the 64-byte hardware record at r3 and,
// under its lock, on the Context beside it; a record without a Context
// (released, or never created here) is read and written all the same. A
// record or init record that is not committed guest memory changes nothing
// and answers 0, logged once per process.
#include <atomic>

#include "audio/xma/xma_context.h"
#include "audio/xma/xma_hardware_context.h"
#include "audio/xma/xma_init.h"
#include "audio/xma/xma_threads.h"
#include "audio/xma/xma_trace.h"
#include "runtime/binding/guest_arg.h"
#include "runtime/binding/guest_import.h"
#include "runtime/binding/guest_status.h"
#include "runtime/log/log.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"

namespace {
using namespace xma;

void LogBadAddressOnce(const char* what, uint32_t address) {
  static std::atomic<bool> logged{false};
  if (!logged.exchange(true)) Log("xma: %s %08X is not guest memory; ignored", what, address);
}

// The common frame: trace, find, lock (counting long waits), operate.
template <typename Operation>
void OnRecord(const char* import, PPCContext& ctx, Operation operation) {
  TraceXmaCall(import, ctx);
  const uint32_t address = GuestArg32(ctx.r3);
  // A Context's record is the host's own block of physical memory, never
  // freed: only an address without one needs the (costly) memory check.
  ContextRef context = FindXmaContext(address);
  if (!context && !GuestRangeCommitted(address, kHardwareContextBytes)) {
    LogBadAddressOnce("context record", address);
    ctx.r3 = 0;
    return;
  }
  HardwareContext record(GuestToHost(address));
  uint32_t result;
  if (context) {
    auto hold = LockForImport(*context);
    result = operation(record, context.get());
  } else {
    result = operation(record, nullptr);
  }
  ctx.r3 = result;
}

#define XMA_RECORD_IMPORT(name, body)                                                   \
  GUEST_IMPORT(name) {                                                                  \
    OnRecord(#name, ctx, [&]([[maybe_unused]] HardwareContext record,                   \
                             [[maybe_unused]] Context* context) -> uint32_t body);      \
  }
}  // namespace

GUEST_IMPORT(XMACreateContext) {
  const uint32_t out = GuestArg32(ctx.r3);
  if (out != 0 && !GuestRangeCommitted(out, 4)) {
    LogBadAddressOnce("context address word", out);
    ctx.r3 = kStatusAccessViolation;
    return;
  }
  const uint32_t record = PhysicalHeapAlloc(kHardwareContextBytes, 256, 4);
  if (record == 0) {
    ctx.r3 = kStatusNoMemory;
    return;
  }
  AddXmaContext(record);
  StartXmaThreads();
  if (out != 0) StoreBE32(GuestToHost(out), record);
  ctx.r3 = 0;
}

GUEST_IMPORT(XMAReleaseContext) {
  TraceXmaCall("XMAReleaseContext", ctx);
  const uint32_t address = GuestArg32(ctx.r3);
  ctx.r3 = 0;
  if (!GuestRangeCommitted(address, kHardwareContextBytes)) {
    return LogBadAddressOnce("context record", address);
  }
  if (ContextRef context = RemoveXmaContext(address)) {
    std::lock_guard<kernel::HostMutex> hold(context->lock);
    context->enabled.store(false);
  }
  HardwareContext(GuestToHost(address)).Clear();
}

GUEST_IMPORT(XMAInitializeContext) {
  const uint32_t init = GuestArg32(ctx.r4);
  if (init != 0 && !GuestRangeCommitted(init, kInitRecordBytes)) {
    TraceXmaCall("XMAInitializeContext", ctx);
    LogBadAddressOnce("init record", init);
    ctx.r3 = 0;
    return;
  }
  OnRecord("XMAInitializeContext", ctx, [&](HardwareContext record, Context* context) {
    ApplyXmaInit(record, init ? GuestToHost(init) : nullptr, context);
    return 0u;
  });
}

GUEST_IMPORT(XMAEnableContext) {
  bool wake = false;
  OnRecord("XMAEnableContext", ctx, [&](HardwareContext record, Context* context) {
    if (context) context->enabled.store(true);
    wake = HasWorkForDecoder(record);
    return 0u;
  });
  if (wake) SignalXmaWork();  // after the Context's lock is released
}

XMA_RECORD_IMPORT(XMADisableContext, {
  if (context) context->enabled.store(false);
  return 0;
})
XMA_RECORD_IMPORT(XMASetInputBuffer0, {
  record.Set(kInput0Address, PhysicalAddressOf(GuestArg32(ctx.r4)));
  record.Set(kInput0Packets, GuestArg32(ctx.r5));
  return 0;
})
XMA_RECORD_IMPORT(XMASetInputBuffer1, {
  record.Set(kInput1Address, PhysicalAddressOf(GuestArg32(ctx.r4)));
  record.Set(kInput1Packets, GuestArg32(ctx.r5));
  return 0;
})
XMA_RECORD_IMPORT(XMASetInputBuffer0Valid, {
  record.Set(kInput0Valid, 1);
  return 0;
})
XMA_RECORD_IMPORT(XMASetInputBuffer1Valid, {
  record.Set(kInput1Valid, 1);
  return 0;
})
XMA_RECORD_IMPORT(XMAIsInputBuffer0Valid, { return record.Get(kInput0Valid); })
XMA_RECORD_IMPORT(XMAIsInputBuffer1Valid, { return record.Get(kInput1Valid); })
XMA_RECORD_IMPORT(XMASetInputBufferReadOffset, {
  const uint32_t offset = GuestArg32(ctx.r4);
  record.Set(kInputReadOffset, offset);
  if (context) {
    context->packet_index = offset >> 14;
    context->packets_to_skip = 0;
  }
  return 0;
})
XMA_RECORD_IMPORT(XMASetOutputBufferValid, {
  record.Set(kOutputValid, 1);
  return 0;
})
XMA_RECORD_IMPORT(XMAIsOutputBufferValid, { return record.Get(kOutputValid); })
XMA_RECORD_IMPORT(XMASetOutputBufferReadOffset, {
  record.Set(kOutputReadOffset, GuestArg32(ctx.r4));
  return 0;
})
XMA_RECORD_IMPORT(XMAGetOutputBufferReadOffset, { return record.Get(kOutputReadOffset); })
XMA_RECORD_IMPORT(XMAGetOutputBufferWriteOffset, { return record.Get(kOutputWriteOffset); })
