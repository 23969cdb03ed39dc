/*
 * Steps through the memory regions of a range and answers true only if each is committed and
 * neither no-access nor guarded.
 */
#include "runtime/crash/host_readable.h"

#include <windows.h>

#include <cstdint>

bool HostRangeReadable(const void* start, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(start);
  const uint8_t* end = p + size;
  // An empty range skips the loop and counts as readable.
  while (p < end) {
    MEMORY_BASIC_INFORMATION info;
    if (!VirtualQuery(p, &info, sizeof(info)) || info.State != MEM_COMMIT ||
        (info.Protect & (PAGE_NOACCESS | PAGE_GUARD))) {
      return false;
    }
    p = static_cast<const uint8_t*>(info.BaseAddress) + info.RegionSize;
  }
  return true;
}
