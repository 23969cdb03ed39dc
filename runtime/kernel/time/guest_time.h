// The guest's clocks, all from the host's high-resolution counter and system
// clock: the PowerPC time base (50 MHz), the host's own nanosecond clock for
// every kernel deadline, and the system time as a FILETIME.
#pragma once
#include <cstdint>

constexpr uint64_t kGuestTimeBaseFrequency = 50000000;

// count x rate / frequency without overflow for any count (the value is
// floor(count / frequency) x rate + (count mod frequency) x rate / frequency);
// saturates at the largest u64 when the result doesn't fit.
uint64_t ScaleCounter(uint64_t count, uint64_t frequency, uint64_t rate);

// The host counter's frequency (read once) and current value.
uint64_t CounterFrequency();
uint64_t CounterNow();

// The guest time base: the counter at 50 MHz from the counter's own origin.
// The generated game code calls it for mftb (host table slot 1).
uint64_t VoskMftb();

// Nanoseconds on the same counter; the clock of every kernel deadline.
int64_t NowNs();

// The host's precise current system time: 100 ns units since 1601-01-01 UTC.
uint64_t HostFileTime();

// The counter at program load in 100 ns units, recorded before main.
uint64_t ClockStart100ns();
// The counter now in 100 ns units.
uint64_t Counter100ns();
