#include "runtime/kernel/objects/nt_status.h"

#include "runtime/binding/guest_import.h"

namespace {
struct StatusRow {
  uint32_t status;
  uint32_t error;
};
constexpr StatusRow kStatusTable[] = {
    {0x00000000, 0},   {0x00000102, 258}, {0x80000005, 234}, {0xC0000008, 6},
    {0xC000000D, 87},  {0xC000000F, 2},   {0xC0000011, 38},  {0xC0000017, 8},
    {0xC0000022, 5},   {0xC0000034, 2},   {0xC0000035, 183}, {0xC000003A, 3},
    // As on the console's NT base: the end of a directory listing and a
    // pending operation have their own error numbers.
    {0x80000006, 18},  {0x00000103, 997},
};
}  // namespace

uint32_t NtStatusToDosError(uint32_t status) {
  for (const StatusRow& row : kStatusTable) {
    if (row.status == status) return row.error;
  }
  if ((status >> 16) == 0x8007) return status & 0xFFFF;
  return 317;
}

GUEST_IMPORT(RtlNtStatusToDosError) { ctx.r3 = NtStatusToDosError(static_cast<uint32_t>(ctx.r3)); }
