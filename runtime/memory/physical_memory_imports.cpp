// The Mm* imports: physical allocations through the three windows, physical
// addresses, protection and the memory statistics record.
#include <cstring>

#include "runtime/binding/guest_arg.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/binding/guest_import.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/binding/guest_status.h"
#include "runtime/log/log.h"
#include "runtime/memory/physical_memory.h"

namespace {

// The console's statistics record is 104 bytes; its first word is the length
// the caller says it has.
constexpr uint32_t kStatisticsSize = 104;

struct StatisticsWord {
  uint32_t offset;
  uint32_t value;
};
// The words the console's games see; every other byte of the record is 0.
constexpr StatisticsWord kStatistics[] = {
    {4, 131072}, {8, 256}, {12, 98304}, {16, 0x2FFF0000}, {20, 65536},
    {24, 4096},  {28, 16}, {32, 256},   {36, 16},
};

}  // namespace

GUEST_IMPORT(MmAllocatePhysicalMemoryEx) {
  const uint32_t size = GuestArg32(ctx.r4);
  const uint32_t protect = GuestArg32(ctx.r5);
  const uint32_t g = PhysicalHeapAlloc(size, GuestArg32(ctx.r8), protect);
  if (g == 0) {
    Log("MmAllocatePhysicalMemoryEx(size %X, protect %08X) failed", size, protect);
  } else if (size > 0xFFFFF) {
    Log("MmAllocatePhysicalMemoryEx(size %X, protect %08X) -> %08X (lr %08X)", size, protect, g,
        GuestArg32(ctx.lr));
  }
  ctx.r3 = g;
}

GUEST_IMPORT(MmFreePhysicalMemory) { FreePhysicalMemory(GuestArg32(ctx.r4)); }

GUEST_IMPORT(MmGetPhysicalAddress) { ctx.r3 = PhysicalAddressOf(GuestArg32(ctx.r3)); }

GUEST_IMPORT(MmQueryAddressProtect) { ctx.r3 = 4; }  // read-write everywhere

GUEST_IMPORT(MmQueryStatistics) {
  const uint32_t record = GuestArg32(ctx.r3);
  if (!GuestRangeCommitted(record, 4)) {
    ctx.r3 = kStatusAccessViolation;
    return;
  }
  const uint32_t length = LoadBE32(base + record);
  if (length < kStatisticsSize) {
    ctx.r3 = kStatusInvalidParameter;
    return;
  }
  // A larger length than the record's own is not the guest's to have zeroed.
  if (!GuestRangeCommitted(record, kStatisticsSize)) {
    ctx.r3 = kStatusAccessViolation;
    return;
  }
  std::memset(base + record + 4, 0, kStatisticsSize - 4);
  for (const StatisticsWord& w : kStatistics) StoreBE32(base + record + w.offset, w.value);
  ctx.r3 = kStatusSuccess;
}
