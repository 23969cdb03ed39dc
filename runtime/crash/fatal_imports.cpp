// The imports by which the game declares a fatal error: each logs what it was
// given and the summary of unimplemented imports, then stops the process
// through the fatal stop (reason "abort", exit code 3).
#include "runtime/crash/crash_handlers.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/binding/guest_import.h"
#include "runtime/crash/host_readable.h"
#include "runtime/log/log.h"
#include "runtime/startup_steps.h"

namespace {
uint32_t Low(uint64_t v) { return static_cast<uint32_t>(v); }

[[noreturn]] void AbortGame() {
  PrintUnimplementedImports();
  FatalStop("abort");
}

}  // namespace

GUEST_IMPORT(KeBugCheck) {
  Log("KeBugCheck(%08X) called from %08X", Low(ctx.r3), Low(ctx.lr));
  AbortGame();
}

GUEST_IMPORT(KeBugCheckEx) {
  Log("KeBugCheckEx(%08X, %08X, %08X, %08X, %08X) called from %08X", Low(ctx.r3), Low(ctx.r4),
      Low(ctx.r5), Low(ctx.r6), Low(ctx.r7), Low(ctx.lr));
  AbortGame();
}

GUEST_IMPORT(RtlRaiseException) {
  const uint32_t record = Low(ctx.r3);
  uint32_t w[6] = {};  // code, flags, parameter count, three parameters
  const uint8_t* p = base ? base + record : nullptr;
  if (p && HostRangeReadable(p, 32)) {
    w[0] = LoadBE32(p);
    w[1] = LoadBE32(p + 4);
    w[2] = LoadBE32(p + 16);
    w[3] = LoadBE32(p + 20);
    w[4] = LoadBE32(p + 24);
    w[5] = LoadBE32(p + 28);
  }
  Log("RtlRaiseException: code %08X flags %08X params %u [%08X %08X %08X] from %08X", w[0], w[1],
      w[2], w[3], w[4], w[5], Low(ctx.lr));
  AbortGame();
}
