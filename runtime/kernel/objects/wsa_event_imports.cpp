// The network library's event functions, built on kernel events.
#include "runtime/binding/guest_arg.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/binding/guest_import.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/kernel/objects/handle_table.h"
#include "runtime/kernel/objects/host_events.h"
#include "runtime/kernel/objects/waits.h"

namespace {
constexpr uint32_t kWsaWaitFailed = 0xFFFFFFFF;
constexpr uint32_t kWsaInfinite = 0xFFFFFFFF;
constexpr uint32_t kMaximumEvents = 64;

// Answers 1 when the handle names an event (which is then set or cleared).
uint32_t SetWsaEvent(uint64_t handle, bool state) {
  auto* event = dynamic_cast<kernel::KEvent*>(ObjectFromHandle(GuestArg32(handle)));
  if (event == nullptr) return 0;
  SetEventState(event, state);
  return 1;
}

// The calling host thread's guest cell for a converted timeout, made on its
// first wait and kept for its life (0 when the runtime heap is full).
uint32_t TimeoutCell() {
  thread_local uint32_t cell = 0;
  if (cell == 0) cell = RuntimeHeapAlloc(8, 8);
  return cell;
}
}  // namespace

GUEST_IMPORT(NetDll_WSACreateEvent) { ctx.r3 = CreateHostEvent(); }

GUEST_IMPORT(NetDll_WSACloseEvent) { ctx.r3 = CloseObjectHandle(GuestArg32(ctx.r3)) ? 1 : 0; }

GUEST_IMPORT(NetDll_WSASetEvent) { ctx.r3 = SetWsaEvent(ctx.r3, true); }

GUEST_IMPORT(NetDll_WSAResetEvent) { ctx.r3 = SetWsaEvent(ctx.r3, false); }

// r3 count, r4 array of handles, r5 wait all, r6 timeout in ms (0xFFFFFFFF:
// none), r7 alertable. Answers the index, 0xC0, 0x102, or 0xFFFFFFFF for a
// bad count or an unknown handle.
GUEST_IMPORT(NetDll_WSAWaitForMultipleEvents) {
  const uint32_t count = GuestArg32(ctx.r3);
  if (count == 0 || count > kMaximumEvents) {
    ctx.r3 = kWsaWaitFailed;
    return;
  }
  kernel::KObject* objects[kMaximumEvents];
  const uint8_t* handles = GuestToHost(GuestArg32(ctx.r4));
  for (uint32_t i = 0; i < count; ++i) {
    objects[i] = ObjectFromHandle(LoadBE32(handles + 4 * i));
    if (objects[i] == nullptr) {
      ctx.r3 = kWsaWaitFailed;
      return;
    }
  }
  const uint32_t timeout_ms = GuestArg32(ctx.r6);
  uint32_t timeout_address = 0;
  if (timeout_ms != kWsaInfinite) {
    timeout_address = TimeoutCell();
    if (timeout_address == 0) {
      ctx.r3 = kWsaWaitFailed;
      return;
    }
    StoreBE64(GuestToHost(timeout_address),
              static_cast<uint64_t>(-static_cast<int64_t>(timeout_ms) * 10000));
  }
  ctx.r3 = WaitForObjects(ctx, objects, static_cast<int32_t>(count), GuestArg32(ctx.r5) != 0,
                          GuestArg32(ctx.r7) != 0, timeout_address);
}
