/*
 * Converts the host's performance counter into the rates the runtime needs: 50 MHz ticks,
 * nanoseconds and 100 ns units. These clocks all pass through ScaleCounter and share one origin,
 * so they can be compared with each other; the system time comes from a separate Windows clock.
 * Static objects record the start time and register the time base before main.
 */
#include "runtime/kernel/time/guest_time.h"

#include <windows.h>

#include <limits>

#include "runtime/binding/host_table.h"

uint64_t ScaleCounter(uint64_t count, uint64_t frequency, uint64_t rate) {
  if (frequency == 0) return 0;
  // The product needs 128 bits: a count of 2^62 times 50,000,000 takes 88 bits. Dividing last
  // keeps the fraction until the end.
  const unsigned __int128 scaled =
      static_cast<unsigned __int128>(count) * rate / frequency;
  if (scaled > std::numeric_limits<uint64_t>::max()) return std::numeric_limits<uint64_t>::max();
  return static_cast<uint64_t>(scaled);
}

uint64_t CounterFrequency() {
  // Initialised on first use, which lets RecordClockStart call it during static initialisation.
  static const uint64_t frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<uint64_t>(f.QuadPart);
  }();
  return frequency;
}

uint64_t CounterNow() {
  LARGE_INTEGER c;
  QueryPerformanceCounter(&c);
  return static_cast<uint64_t>(c.QuadPart);
}

uint64_t VoskMftb() { return ScaleCounter(CounterNow(), CounterFrequency(), kGuestTimeBaseFrequency); }

int64_t NowNs() {
  const uint64_t ns = ScaleCounter(CounterNow(), CounterFrequency(), 1000000000);
  return ns > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
             ? std::numeric_limits<int64_t>::max()
             : static_cast<int64_t>(ns);
}

uint64_t HostFileTime() {
  FILETIME ft;
  GetSystemTimePreciseAsFileTime(&ft);
  return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

uint64_t Counter100ns() { return ScaleCounter(CounterNow(), CounterFrequency(), 10000000); }

namespace {
uint64_t g_clock_start_100ns = 0;

struct RecordClockStart {
  RecordClockStart() { g_clock_start_100ns = Counter100ns(); }
};
const RecordClockStart g_record_clock_start;

// Slot 1 of the host table: the generated code's mftb.
const HostTimeBaseRegistrar g_time_base_registrar(&VoskMftb);
}  // namespace

uint64_t ClockStart100ns() { return g_clock_start_100ns; }
