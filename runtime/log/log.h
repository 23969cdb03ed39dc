// The host program's one log: time-stamped lines tagged with the calling
// thread's name, on standard output and in the log file, flushed at once.
// Beside it, each host thread's small identity: its log name, a ring of its
// last 32 events, and (for named threads) an entry in the thread registry.
#pragma once
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <vector>

// Opens (creates afresh) the log file in text mode. On failure the log goes
// to standard output only; nothing is reported.
void OpenLogFile(const char* file_name);
// Records the start of the log clock. Runs as a static initialiser; calling
// it again restarts the clock.
void StartLogClock();

void Log(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
void LogV(const char* format, va_list args);

// Formats one log line exactly as Log writes it ("[%9.4f %-6s] %s\n") into
// out (size at least 2048 + 64). Returns its length.
size_t FormatLogLine(char* out, size_t out_size, double seconds, const char* name,
                     const char* message);

// For the crash path: writes an already formatted message as one log line,
// waiting at most a second for the log mutex and writing anyway after that
// (a thread that will never let it go may hold it); after one such wait,
// later lines don't wait at all. A thread that faulted while writing a line
// of its own (and so holds the mutex) writes without waiting.
void LogCrashLine(const char* message);
// A crash report has begun: from now on every Log line takes the log mutex
// the way LogCrashLine does, so nothing the report calls can hang on it.
void BoundLogWaits();
// Flushes both outputs (used before the process ends).
void FlushLog();

// Tests: where the console copy of each line goes (standard output by default).
void SetLogConsoleStream(FILE* stream);
// Tests: a function called with the log mutex held, just before a line is
// written (null: none).
void SetLogWriteHookForTests(void (*hook)());

// Per-thread identity.
const char* CurrentThreadName();
void SetCurrentThreadName(const char* name);

struct EventEntry {
  const char* what;  // null = empty
  uint32_t a;
  uint32_t b;
};

struct EventRing {
  EventEntry entries[32];
  uint32_t counter;  // events ever recorded; next slot = counter % 32
};

// The calling thread's ring. thread_local is emulated on this toolchain (a
// library call per access), too slow for an event on every indirect call, so
// each thread's ring address sits in a native TLS slot: for the first 64
// slots a single load from the thread's TEB (TlsSlots, offset 0x1480 on x64).
namespace log_detail {
extern uint32_t g_ring_slot;          // the TLS index, taken before main
EventRing& CurrentEventRingSlow();    // a thread's first use, or a high index
}  // namespace log_detail

// Where in every thread's TEB its ring's address sits; 0 for a high index
// (or before the slot is taken). The same for all threads, so a hot caller
// may keep it once the static initialisers have run.
inline uint64_t EventRingTebOffset() {
  const uint32_t i = log_detail::g_ring_slot;
  return i < 64 ? uint64_t{0x1480} + 8 * uint64_t{i} : 0;
}
// The calling thread's ring at a nonzero EventRingTebOffset(); null before
// the thread's first use.
inline EventRing* EventRingAtTebOffset(uint64_t offset) {
  EventRing* ring;
  asm("movq %%gs:(%1), %0" : "=r"(ring) : "r"(offset));
  return ring;
}

// The calling thread's ring when it is reachable by that single load; null
// before the thread's first use or for a high index.
inline EventRing* CurrentEventRingFast() {
  const uint64_t offset = EventRingTebOffset();
  if (offset == 0) [[unlikely]] return nullptr;
  return EventRingAtTebOffset(offset);
}

inline EventRing& CurrentEventRing() {
  if (EventRing* ring = CurrentEventRingFast()) [[likely]] return *ring;
  return log_detail::CurrentEventRingSlow();
}

inline void RecordEventIn(EventRing& ring, const char* what, uint32_t a, uint32_t b) {
  ring.entries[ring.counter % 32] = {what, a, b};
  ring.counter++;
}

inline void RecordEvent(const char* what, uint32_t a, uint32_t b) {
  RecordEventIn(CurrentEventRing(), what, a, b);
}
// The recorded events of a ring, oldest first, empty entries skipped.
std::vector<EventEntry> EventsOldestFirst(const EventRing& ring);

struct RegisteredThread {
  const char* name;
  void* handle;  // a real, duplicated thread handle, never closed
  uint32_t id;   // host thread id
};

// Sets the calling thread's log name and enters it into the registry.
void RegisterThread(const char* name);
// A copy of the registry, taken under its mutex.
std::vector<RegisteredThread> RegisteredThreads();

// Nanoseconds of the monotonic clock the log uses.
uint64_t LogClockNowNs();
