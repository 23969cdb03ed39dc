/*
 * Carries out the command processor's memory and register accesses. Memory accesses first turn a
 * physical address into a guest address and skip the access when that gives 0. Single register
 * writes go through WriteGpuRegister, which applies the side effects. The two run functions store
 * a block directly when PlainRun allows it and then add to the constant counters in one step;
 * other runs fall back to WriteGpuRegister for each register.
 */
#include "gpu/command/gpu_memory_access.h"

#include "gpu/command/command_processor.h"
#include "gpu/command/gpu_register_file.h"
#include "gpu/gpu_endian.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/log/log.h"

void ReportUnallocatedPhysical(uint32_t cleared) {
  CommandProcessor& cp = TheCommandProcessor();
  // Only the last reported address is remembered, so the sequence A, A, B, A logs A, B and A
  // again.
  if (cp.last_unmapped.exchange(cleared, std::memory_order_relaxed) != cleared) {
    Log("gpu: physical address %08X is not allocated", cleared);
  }
}

uint32_t GpuGuestAddress(uint32_t physical) {
  const uint32_t cleared = physical & ~3u;
  const uint32_t guest = PhysicalToGuest(cleared);
  if (guest == 0) ReportUnallocatedPhysical(cleared);
  return guest;
}

uint32_t GpuGuestSpan(uint32_t physical, uint32_t bytes) {
  const uint32_t cleared = physical & ~3u;
  if (bytes == 0) bytes = 4;
  const uint32_t guest = PhysicalToGuest(cleared);
  // Both the physical and the guest range must end at or below 4 GB; the 64-bit sums keep a
  // wrapped end from passing.
  bool ok = guest != 0 && uint64_t{cleared} + bytes <= 0x100000000ull &&
            uint64_t{guest} + bytes <= 0x100000000ull;
  // Every further page must be allocated and follow the first in guest memory.
  for (uint64_t page = (uint64_t{cleared} & ~0xFFFull) + 0x1000; ok && page < uint64_t{cleared} + bytes;
       page += 0x1000) {
    const uint32_t at = PhysicalToGuest(static_cast<uint32_t>(page));
    // With cleared 0x1FFC and 8 bytes, the page at 0x2000 must map to guest + 4, or the span is
    // refused.
    ok = at != 0 && uint64_t{at} == uint64_t{guest} + (page - cleared);
  }
  if (!ok) {
    ReportUnallocatedPhysical(cleared);
    return 0;
  }
  return guest;
}

uint32_t ReadGpuMemoryWord(uint32_t address) {
  const uint32_t guest = GpuGuestAddress(address);
  if (guest == 0) return 0;
  uint32_t host_order = __atomic_load_n(reinterpret_cast<uint32_t*>(GuestToHost(guest)), __ATOMIC_ACQUIRE);
  // The two bits that GpuGuestAddress cleared for the lookup select the swap here.
  return GpuEndianSwap(host_order, address & 3);
}

void WriteGpuMemoryWord(uint32_t address, uint32_t value) {
  const uint32_t guest = GpuGuestAddress(address);
  if (guest == 0) return;
  __atomic_store_n(reinterpret_cast<uint32_t*>(GuestToHost(guest)), GpuEndianSwap(value, address & 3),
                   __ATOMIC_RELEASE);
}

void WriteGpuRegister(uint32_t index, uint32_t value) {
  if (index > 0x7FFF) return;
  if (index >= 0x4000 && index <= 0x47FF) {
    // Only the "gpu" thread writes the counters: no locked increment needed.
    std::atomic<uint32_t>& counter = TheCommandProcessor().constant_changes[index >= 0x4400];
    counter.store(counter.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  }
  GpuRegisterFile::Store(index, index == kRegHighBitCleared ? value & 0x7FFFFFFFu : value);
  if (index < kRegScratchFirst || index > kRegScratchLast) return;
  // Register 0x57A gives k = 2, so mask bit 2 is tested and the word goes 8 bytes past the address
  // register's base.
  const uint32_t k = index - kRegScratchFirst;
  if ((GpuRegisterFile::Read(kRegScratchMask) & (1u << k)) == 0) return;
  const uint32_t target = GpuRegisterFile::Read(kRegScratchAddress);
  // Adding 4 * k leaves the low two bits of target unchanged, and GpuGuestAddress drops them, so
  // they do not shift the destination.
  const uint32_t guest = GpuGuestAddress(target + 4 * k);
  if (guest == 0) return;
  // Bit 0 of the address register chooses the halves-exchanged order.
  const uint32_t stored = (target & 1) ? (value >> 16) | (value << 16) : value;
  // With bit 0 set, 0x11223344 becomes 0x33441122 and lies in memory as bytes 33 44 11 22.
  __atomic_store_n(reinterpret_cast<uint32_t*>(GuestToHost(guest)), ByteSwap32(stored), __ATOMIC_RELEASE);
}

namespace {
// Size of the intersection of two half-open ranges: 0x43FE to 0x4402 against 0x4000 to 0x4400
// gives 2, and disjoint ranges give 0.
uint32_t Overlap(uint32_t first, uint32_t end, uint32_t lo, uint32_t hi_end) {
  const uint32_t a = first > lo ? first : lo, b = end < hi_end ? end : hi_end;
  return a < b ? b - a : 0;
}
}  // namespace

namespace {
// A run that touches none of the registers with side effects.
bool PlainRun(uint32_t first, uint64_t end) {
  // The 64-bit end keeps first + count from wrapping. Constant registers still count as plain
  // because the callers run CountConstantRun after storing.
  return end <= kGpuRegisterCount && !(first <= kRegHighBitCleared && end > kRegHighBitCleared) &&
         !(first <= kRegScratchLast && end > kRegScratchFirst);
}

// Raises each constant-change counter by the registers of its range that the run wrote.
void CountConstantRun(uint32_t first, uint32_t end) {
  if (end <= 0x4000 || first >= 0x4800) return;  // no counted range touched
  CommandProcessor& cp = TheCommandProcessor();
  for (int k = 0; k < 2; ++k) {
    const uint32_t n = Overlap(first, end, 0x4000 + 0x400 * k, 0x4400 + 0x400 * k);
    if (n) cp.constant_changes[k].store(cp.constant_changes[k].load(std::memory_order_relaxed) + n,
                                        std::memory_order_relaxed);
  }
}
}  // namespace

void WriteGpuRegisterRun(uint32_t first, const uint32_t* values, uint32_t count) {
  const uint64_t end = uint64_t{first} + count;
  if (!PlainRun(first, end)) {
    // One by one, registers with side effects get them in order, and indices above 0x7FFF are
    // dropped without losing the rest.
    for (uint32_t i = 0; i < count; ++i) WriteGpuRegister(first + i, values[i]);
    return;
  }
  uint32_t* words = GpuRegisterFile::Words() + first;
  // Each word is stored whole, but relaxed order promises other threads nothing about the order in
  // which the run appears.
  for (uint32_t i = 0; i < count; ++i) __atomic_store_n(words + i, ByteSwap32(values[i]), __ATOMIC_RELAXED);
  CountConstantRun(first, static_cast<uint32_t>(end));
}

void WriteGpuRegisterRunFromGuest(uint32_t first, const uint8_t* source, uint32_t count) {
  const uint64_t end = uint64_t{first} + count;
  if (!PlainRun(first, end)) {
    for (uint32_t i = 0; i < count; ++i) WriteGpuRegister(first + i, LoadBE32(source + 4 * size_t{i}));
    return;
  }
  // The source is already in the register file's byte order, so no swap is made.
  GpuRegisterFile::StoreBigEndianBlock(first, source, count);
  CountConstantRun(first, static_cast<uint32_t>(end));
}
