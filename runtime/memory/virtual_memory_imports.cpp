// NtAllocateVirtualMemory, NtFreeVirtualMemory and NtQueryVirtualMemory over
// the virtual heap (0x40000000-0x7F000000, 64 KB granules). Every guest
// pointer is checked before it is read or written: a bad one answers
// STATUS_ACCESS_VIOLATION, as the console's probe of caller memory does.
#include <algorithm>

#include "runtime/binding/guest_arg.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_heaps.h"
#include "runtime/binding/guest_import.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/binding/guest_status.h"
#include "runtime/log/log.h"

namespace {

constexpr uint32_t kMemTopDown = 0x100000;
constexpr uint32_t kMemRelease = 0x8000;
constexpr uint32_t kMemCommit = 0x1000;
constexpr uint32_t kMemFree = 0x10000;
constexpr uint32_t kMemPrivate = 0x20000;
constexpr uint32_t kPageReadWrite = 4;
constexpr uint32_t kPageNoAccess = 1;
constexpr uint32_t kAllocationGranule = 0x10000;

}  // namespace

GUEST_IMPORT(NtAllocateVirtualMemory) {
  const uint32_t base_ptr = GuestArg32(ctx.r3);
  const uint32_t size_ptr = GuestArg32(ctx.r4);
  const uint32_t type = GuestArg32(ctx.r5);
  if (!GuestRangeCommitted(base_ptr, 4) || !GuestRangeCommitted(size_ptr, 4)) {
    ctx.r3 = kStatusAccessViolation;
    return;
  }
  const uint32_t base_in = LoadBE32(base + base_ptr);
  const uint32_t size = LoadBE32(base + size_ptr);
  GuestHeap& heap = VirtualHeap();

  uint32_t a = 0;
  if (base_in == 0) {
    a = heap.Allocate(size, kAllocationGranule, (type & kMemTopDown) != 0);
  } else if (heap.FindBlock(base_in, nullptr)) {
    // More of a block the game already has: commit what it asks for.
    a = base_in & ~0xFFFu;
    CommitGuestMemory(a, size);
  } else {
    // The block runs from the base rounded down to 64 KB to base + size
    // rounded up, so it holds all of the range the game asked for.
    const uint64_t first = base_in & ~(kAllocationGranule - 1);
    const uint64_t span = uint64_t{base_in} + (size ? size : 1) - first;
    if (span <= 0xFFFFFFFFull) {
      a = heap.AllocateAt(base_in, static_cast<uint32_t>(span), kAllocationGranule);
    }
  }

  if (a == 0) {
    Log("NtAllocateVirtualMemory(base %08X, size %08X, type %08X) failed", base_in, size, type);
    ctx.r3 = kStatusNoMemory;
    return;
  }
  if (size > 0xFFFFF) {
    Log("NtAllocateVirtualMemory(base %08X, size %08X, type %08X) -> %08X (lr %08X)", base_in,
        size, type, a, GuestArg32(ctx.lr));
  }
  StoreBE32(base + base_ptr, a);
  StoreBE32(base + size_ptr, static_cast<uint32_t>((uint64_t{size} + 0xFFF) & ~0xFFFull));
  ctx.r3 = kStatusSuccess;
}

GUEST_IMPORT(NtFreeVirtualMemory) {
  const uint32_t base_ptr = GuestArg32(ctx.r3);
  const uint32_t size_ptr = GuestArg32(ctx.r4);
  const uint32_t type = GuestArg32(ctx.r5);
  if (!(type & kMemRelease)) {
    ctx.r3 = kStatusSuccess;
    return;
  }
  if (!GuestRangeCommitted(base_ptr, 4) || (size_ptr && !GuestRangeCommitted(size_ptr, 4))) {
    ctx.r3 = kStatusAccessViolation;
    return;
  }
  const uint32_t freed = VirtualHeap().Free(LoadBE32(base + base_ptr));
  if (freed == 0) {
    ctx.r3 = kStatusInvalidParameter;
    return;
  }
  if (size_ptr) StoreBE32(base + size_ptr, freed);
  ctx.r3 = kStatusSuccess;
}

GUEST_IMPORT(NtQueryVirtualMemory) {
  const uint32_t address = GuestArg32(ctx.r3);
  const uint32_t record = GuestArg32(ctx.r4);
  if (!GuestRangeCommitted(record, 28)) {
    ctx.r3 = kStatusAccessViolation;
    return;
  }
  uint32_t words[7];
  GuestHeap::Block block;
  if (VirtualHeap().FindBlock(address, &block)) {
    const uint32_t live[7] = {block.start, block.start, kPageReadWrite, block.size,
                              kMemCommit,  kPageReadWrite, kMemPrivate};
    std::copy(live, live + 7, words);
  } else {
    const uint32_t free[7] = {address & ~(kAllocationGranule - 1), 0, 0, kAllocationGranule,
                              kMemFree, kPageNoAccess, 0};
    std::copy(free, free + 7, words);
  }
  for (int i = 0; i < 7; ++i) StoreBE32(base + record + 4 * i, words[i]);
  ctx.r3 = kStatusSuccess;
}
