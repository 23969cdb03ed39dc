// Interim service threads and guest calls for the GPU front end: a plain
// host thread with a context of its own, and a call of the recompiled body
// on a copy of the caller's context.
#include "gpu/command/gpu_service_calls.h"

#include <thread>

#include "runtime/call_indirect.h"
#include "runtime/log.h"

void StartGpuServiceThread(const char* name, void (*body)(PPCContext&)) {
  std::thread([name, body] {
    RegisterThread(name);
    alignas(64) static thread_local PPCContext context{};
    body(context);
  }).detach();
}

void CallGuestFunction(PPCContext& context, uint32_t address, uint64_t r3, uint64_t r4) {
  PPCFunc* fn = FindGuestFunction(address);
  if (!fn) {
    Log("gpu: no guest function at %08X", address);
    return;
  }
  alignas(64) PPCContext call = context;
  call.r3 = r3;
  call.r4 = r4;
  call.lr = 0;
  fn(call, GuestBase());
}
