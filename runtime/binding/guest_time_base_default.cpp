// The guest time base until the guest time code registers its own: the
// host's performance counter at 50 MHz, from the counter's own origin.
#include <windows.h>

#include "runtime/binding/host_table.h"

uint64_t DefaultTimeBase() {
  static const uint64_t frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<uint64_t>(f.QuadPart);
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  const uint64_t count = static_cast<uint64_t>(now.QuadPart);
  return count / frequency * 50000000ull + (count % frequency) * 50000000ull / frequency;
}
