// The pace of a client thread: one period per block of 256 samples, a
// little short of 5.333 ms so that the game's mix stays ahead of the voice;
// the voice's queue decides how many calls a period makes.
#pragma once
#include <cstdint>

constexpr int64_t kRenderPeriodNs = 5333000;
constexpr int64_t kFirstWaitNs = 50000000;
constexpr int64_t kResyncLateNs = 100000000;
// Queued buffers at which a period makes no call, and below which it makes a second.
constexpr uint32_t kQueueCeiling = 8;
constexpr uint32_t kQueueFloor = 2;
// What a silent client thread takes the queue for: one call a period.
constexpr uint32_t kSilentQueued = 4;

// Calls of the client callback in a period with `queued` buffers queued.
int RenderCallsThisPeriod(bool output_running, uint32_t queued);

// The next period's deadline: one period on; a thread that is more than
// 100 ms late starts again from now instead of catching up.
int64_t NextRenderDeadline(int64_t deadline, int64_t now);

// Whole milliseconds to sleep for a deadline `ahead_ns` away (rounded up).
uint32_t SleepMillisecondsFor(int64_t ahead_ns);
