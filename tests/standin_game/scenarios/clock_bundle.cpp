// The kernel's time-stamp bundle as a game reads it: the loader binds the
// image's KeTimeStampBundle import slot to the bundle, which the host's
// "clock" thread keeps current. The entry reads the interrupt time and tick
// count, delays 50 ms and reads them again.
#include "runtime/memory/guest_bytes.h"
#include "tests/standin_game/standin.h"

STANDIN_SCENARIO(clock_bundle) {
  const uint32_t slot = binding_list::kModules[0].image_base + standin::kBundleSlotOffset;
  const uint32_t bundle = LoadBE32(base + slot);
  if (bundle == 0) return void(ctx.r3 = standin::kClockAnswer);
  const uint64_t interrupt_before = LoadBE64(base + bundle);
  const uint32_t ticks_before = LoadBE32(base + bundle + 16);

  ctx.r3 = 8;
  standin::CallImport(ctx, base, "ExAllocatePool");
  const uint32_t timeout = static_cast<uint32_t>(ctx.r3);
  if (timeout == 0) return void(ctx.r3 = 0xBAD00001);
  StoreBE64(base + timeout, static_cast<uint64_t>(-500'000ll));  // 50 ms
  ctx.r3 = 1;
  ctx.r4 = 0;
  ctx.r5 = timeout;
  standin::CallImport(ctx, base, "KeDelayExecutionThread");

  const uint64_t interrupt_after = LoadBE64(base + bundle);
  const uint32_t ticks_after = LoadBE32(base + bundle + 16);
  const bool keeps_time = interrupt_after > interrupt_before && ticks_after > ticks_before &&
                          LoadBE64(base + bundle + 8) != 0;
  ctx.r3 = standin::kClockAnswer + (keeps_time ? 1 : 2);
}
