// The console's video functions (XGetVideoMode and the Vd* family) as the
// game's graphics library calls them.
#include "gpu/command/command_processor.h"
#include "gpu/command/gpu_threads.h"
#include "gpu/d3d_hooks/d3d_hooks.h"
#include "runtime/binding/guest_arg.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/binding/guest_import.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/log/log.h"

#include <cstring>

namespace {
// Fills 12 big-endian words, so the guest record must have room for 48 bytes.
void WriteVideoMode(uint32_t address) {
  static constexpr uint32_t kMode[12] = {1280, 720, 0, 1, 1, 0x42700000, 1, 0x4A, 1, 0, 0, 0};
  for (int i = 0; i < 12; ++i) StoreBE32(GuestToHost(address + 4 * i), kMode[i]);
}
uint32_t Arg(uint64_t reg) { return GuestArg32(reg); }
}  // namespace

GUEST_IMPORT(XGetVideoMode) { WriteVideoMode(Arg(ctx.r3)); }
GUEST_IMPORT(VdQueryVideoMode) { WriteVideoMode(Arg(ctx.r3)); }
// The imports from here to VdSetSystemCommandBufferGpuIdentifierAddress ignore their arguments and
// only answer a fixed r3.
GUEST_IMPORT(VdQueryVideoFlags) { ctx.r3 = 3; }
GUEST_IMPORT(VdInitializeEngines) { ctx.r3 = 1; }
GUEST_IMPORT(VdShutdownEngines) { ctx.r3 = 0; }
GUEST_IMPORT(VdEnableDisableClockGating) { ctx.r3 = 0; }
GUEST_IMPORT(VdRetrainEDRAM) { ctx.r3 = 0; }
GUEST_IMPORT(VdRetrainEDRAMWorker) { ctx.r3 = 0; }
GUEST_IMPORT(VdIsHSIOTrainingSucceeded) { ctx.r3 = 1; }
GUEST_IMPORT(VdSetDisplayMode) { ctx.r3 = 0; }
GUEST_IMPORT(VdCallGraphicsNotificationRoutines) { ctx.r3 = 0; }
GUEST_IMPORT(VdSetSystemCommandBufferGpuIdentifierAddress) { ctx.r3 = 0; }

GUEST_IMPORT(VdSetGraphicsInterruptCallback) {
  const uint32_t callback = Arg(ctx.r3), context = Arg(ctx.r4);
  Log("VdSetGraphicsInterruptCallback(%08X, %08X)", callback, context);
  CommandProcessor& cp = TheCommandProcessor();
  // The context goes in before the callback, so a thread that reads the new callback first and the
  // context after it does not pair it with the old context.
  cp.interrupt_context.exchange(context);
  cp.interrupt_callback.exchange(callback);
  StartGpuThreads();
}

GUEST_IMPORT(VdInitializeRingBuffer) {
  const uint32_t physical = Arg(ctx.r3);
  // The low byte of r4 is the base-2 logarithm of the ring's size in 8-byte units: 12 gives 15, so
  // 32768 bytes. The remainder keeps the shift below 32, where it is defined.
  const uint32_t exponent = ((ctx.r4 & 0xFF) + 3) % 32;
  const uint32_t bytes = 1u << exponent;
  uint32_t guest = PhysicalToGuest(physical);
  Log("VdInitializeRingBuffer(phys %08X -> %08X, %u bytes)", physical, guest, bytes & ~3u);
  // The "gpu" thread reads the whole ring: one that is not wholly in
  // allocated memory leaves it idle instead of faulting.
  if (guest != 0 && bytes >= 4 && !GuestRangeCommitted(guest, bytes)) {
    Log("VdInitializeRingBuffer: the ring at %08X is not wholly allocated; the GPU stays idle", guest);
    guest = 0;
  }
  CommandProcessor& cp = TheCommandProcessor();
  // The size is kept in dwords, 8192 for a ring of 32768 bytes, and stored before the base so that
  // whoever sees the new base also finds its size.
  cp.ring_size.exchange(bytes / 4);
  cp.ring_base.exchange(guest);
  StartGpuThreads();
}

GUEST_IMPORT(VdEnableRingBufferRPtrWriteBack) {
  const uint32_t physical = Arg(ctx.r3);
  const uint32_t guest = PhysicalToGuest(physical);
  Log("VdEnableRingBufferRPtrWriteBack(phys %08X -> %08X)", physical, guest);
  TheCommandProcessor().writeback_address.exchange(guest);
}

GUEST_IMPORT(VdGetSystemCommandBuffer) {
  uint8_t* block = GuestToHost(Arg(ctx.r3));
  // The caller's block must hold 148 bytes; the first word is then set over the zeros.
  std::memset(block, 0, 148);
  StoreBE32(block, 0xBEEF0000);
  StoreBE32(GuestToHost(Arg(ctx.r4)), 0xBEEF0001);
}

GUEST_IMPORT(VdSwap) {
  const uint32_t fetch = Arg(ctx.r4);
  // The second fetch word carries the front buffer's address; the mask drops the top three bits
  // and the low twelve, leaving a 4 KB aligned physical address. A null fetch pointer gives 0.
  const uint32_t front = fetch ? LoadBE32(GuestToHost(fetch + 4)) & 0x1FFFF000u : 0;
  uint8_t* packet = GuestToHost(Arg(ctx.r3));
  // Header and 63 body words make 64 dwords, which fill the 256 bytes exactly, so a reader of the
  // stream steps over the whole slot as one packet.
  std::memset(packet, 0, 256);
  StoreBE32(packet, 0xC03E1000);  // type 3, no-op, 63 body words
  StoreBE32(packet + 4, 0x53574150);  // "SWAP"
  StoreBE32(packet + 8, front);
  TraceD3dFrame();
  ctx.r3 = 0;
}

GUEST_IMPORT(VdGetCurrentDisplayGamma) {
  StoreBE32(GuestToHost(Arg(ctx.r3)), 2);
  StoreBE32(GuestToHost(Arg(ctx.r4)), 0x400E38E4);  // 2.2222223f
}

GUEST_IMPORT(VdGetCurrentDisplayInformation) {
  uint8_t* info = GuestToHost(Arg(ctx.r3));
  std::memset(info, 0, 88);
  // Three width and height pairs of 16 bits each, at bytes 0, 8 and 16; the rest of the 88 bytes
  // stays zero apart from the word at 64.
  for (int offset : {0, 8, 16}) {
    StoreBE16(info + offset, 1280);
    StoreBE16(info + offset + 2, 720);
  }
  StoreBE32(info + 64, 0x140);
}

GUEST_IMPORT(VdPersistDisplay) {
  const uint32_t word = Arg(ctx.r4);
  if (word != 0) StoreBE32(GuestToHost(word), 0);
  ctx.r3 = 1;
}

GUEST_IMPORT(VdInitializeScalerCommandBuffer) {
  // The buffer's address is not in a register: it is read from the caller's stack frame, at r1 +
  // 5C.
  const uint32_t buffer = LoadBE32(GuestToHost(Arg(ctx.r1) + 0x5C));
  if (buffer != 0) {
    for (uint32_t i = 0; i < 115; ++i) StoreBE32(GuestToHost(buffer + 4 * i), 0x80000000u);
  }
  // The word count is answered even when there was no buffer to fill.
  ctx.r3 = 115;
}
