// Booking play time while a game runs: at least every 30 s, never more than
// 60 s at once (a PC that slept doesn't count its sleep as play).
#pragma once
#include <cstdint>

// Seconds to book now, or a negative value when nothing is due yet.
// now_ns and mark_ns are monotonic nanoseconds; the mark moves to now when
// something is booked.
double PlayTimeDue(uint64_t now_ns, uint64_t mark_ns);
// The seconds booked when a game ends: the time since the mark, at most 60.
double PlayTimeAtEnd(uint64_t now_ns, uint64_t mark_ns);
// Monotonic time in nanoseconds.
uint64_t MonotonicNs();
