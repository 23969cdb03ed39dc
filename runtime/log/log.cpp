#include "runtime/log/log.h"

#include <windows.h>

#include <atomic>
#include <cstring>
#include <mutex>

// Constant-initialised: "no slot" before any static initialiser runs.
uint32_t log_detail::g_ring_slot = 0xFFFFFFFFu;

namespace {

uint64_t g_clock_start_ns = 0;
FILE* g_log_file = nullptr;
FILE* g_console = nullptr;  // null = stdout
std::timed_mutex g_log_mutex;
// The thread that holds g_log_mutex (0: none). A fault inside a line's write
// runs the crash report on the same thread, which must not wait for itself.
std::atomic<DWORD> g_log_owner{0};
// Set when a crash report begins; see BoundLogWaits.
std::atomic<bool> g_waits_bounded{false};
// A bounded wait has timed out once: the holder is not coming back.
std::atomic<bool> g_log_stuck{false};
constexpr unsigned kBoundedWaitMs = 1000;
std::atomic<void (*)()> g_write_hook{nullptr};

std::mutex g_registry_mutex;
std::vector<RegisteredThread>* g_registry = new std::vector<RegisteredThread>();

struct ThreadIdentity {
  const char* name = "host";
  EventRing ring{};
};
thread_local ThreadIdentity t_identity;
// The ring's address for RecordEvent's fast path (runtime/log/log.h). Until the
// slot is taken (earliest static initialisers) the index reads as none.
struct RingSlotTaker {
  RingSlotTaker() { log_detail::g_ring_slot = TlsAlloc(); }
};
RingSlotTaker g_ring_slot_taker __attribute__((init_priority(101)));

struct ClockStarter {
  ClockStarter() { StartLogClock(); }
};
// Runs before main and before the static initialisers of later files in
// link order; init_priority puts it ahead of everything else.
ClockStarter g_clock_starter __attribute__((init_priority(101)));

FILE* Console() { return g_console ? g_console : stdout; }

// Takes the log mutex for one line; false when the line is written without
// it (the thread holds it already, or a bounded wait ran out).
bool LockLog(bool bounded) {
  const DWORD self = GetCurrentThreadId();
  if (g_log_owner.load(std::memory_order_relaxed) == self) return false;
  if (!bounded) {
    g_log_mutex.lock();
  } else {
    const unsigned wait = g_log_stuck.load() ? 0 : kBoundedWaitMs;
    if (!g_log_mutex.try_lock_for(std::chrono::milliseconds(wait))) {
      if (wait) g_log_stuck.store(true);
      return false;
    }
  }
  g_log_owner.store(self, std::memory_order_relaxed);
  return true;
}

void UnlockLog(bool locked) {
  if (!locked) return;
  g_log_owner.store(0, std::memory_order_relaxed);
  g_log_mutex.unlock();
}

void WriteLine(const char* line, size_t len) {
  if (void (*hook)() = g_write_hook.load(std::memory_order_relaxed)) hook();
  FILE* out = Console();
  fwrite(line, 1, len, out);
  fflush(out);
  if (g_log_file) {
    fwrite(line, 1, len, g_log_file);
    fflush(g_log_file);
  }
}

double SecondsSinceStart() {
  return static_cast<double>(LogClockNowNs() - g_clock_start_ns) / 1e9;
}

}  // namespace

uint64_t LogClockNowNs() {
  static const uint64_t freq = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<uint64_t>(f.QuadPart);
  }();
  LARGE_INTEGER c;
  QueryPerformanceCounter(&c);
  const uint64_t ticks = static_cast<uint64_t>(c.QuadPart);
  return (ticks / freq) * 1000000000ull + (ticks % freq) * 1000000000ull / freq;
}

void StartLogClock() { g_clock_start_ns = LogClockNowNs(); }

void OpenLogFile(const char* file_name) {
  const bool locked = LockLog(false);
  if (g_log_file) fclose(g_log_file);
  g_log_file = fopen(file_name, "w");
  UnlockLog(locked);
}

void SetLogConsoleStream(FILE* stream) {
  const bool locked = LockLog(false);
  g_console = stream;
  UnlockLog(locked);
}

void SetLogWriteHookForTests(void (*hook)()) { g_write_hook.store(hook); }

size_t FormatLogLine(char* out, size_t out_size, double seconds, const char* name,
                     const char* message) {
  int n = snprintf(out, out_size, "[%9.4f %-6s] %s\n", seconds, name, message);
  if (n < 0) return 0;
  if (static_cast<size_t>(n) >= out_size) {
    // Keep the line feed even when the buffer is too small.
    out[out_size - 2] = '\n';
    out[out_size - 1] = '\0';
    return out_size - 1;
  }
  return static_cast<size_t>(n);
}

void LogV(const char* format, va_list args) {
  char message[2048];
  vsnprintf(message, sizeof message, format, args);
  const double seconds = SecondsSinceStart();
  char line[2048 + 128];
  const size_t len = FormatLogLine(line, sizeof line, seconds, t_identity.name, message);
  const bool locked = LockLog(g_waits_bounded.load(std::memory_order_relaxed));
  WriteLine(line, len);
  UnlockLog(locked);
}

void Log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogV(format, args);
  va_end(args);
}

void LogCrashLine(const char* message) {
  char line[2048 + 128];
  char cut[2048];
  snprintf(cut, sizeof cut, "%s", message);
  const size_t len = FormatLogLine(line, sizeof line, SecondsSinceStart(), t_identity.name, cut);
  const bool locked = LockLog(true);
  WriteLine(line, len);
  UnlockLog(locked);
}

void BoundLogWaits() { g_waits_bounded.store(true); }

void FlushLog() {
  const bool locked = LockLog(true);
  fflush(Console());
  if (g_log_file) fflush(g_log_file);
  UnlockLog(locked);
}

const char* CurrentThreadName() { return t_identity.name; }
void SetCurrentThreadName(const char* name) { t_identity.name = name; }

EventRing& log_detail::CurrentEventRingSlow() {
  if (g_ring_slot == TLS_OUT_OF_INDEXES) return t_identity.ring;
  EventRing* ring = static_cast<EventRing*>(TlsGetValue(g_ring_slot));
  if (!ring) {
    ring = &t_identity.ring;
    TlsSetValue(g_ring_slot, ring);
  }
  return *ring;
}

std::vector<EventEntry> EventsOldestFirst(const EventRing& ring) {
  std::vector<EventEntry> out;
  for (uint32_t i = 0; i < 32; ++i) {
    const EventEntry& e = ring.entries[(ring.counter + i) % 32];
    if (e.what) out.push_back(e);
  }
  return out;
}

void RegisterThread(const char* name) {
  t_identity.name = name;
  HANDLE real = nullptr;
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &real, 0, FALSE,
                  DUPLICATE_SAME_ACCESS);
  std::lock_guard<std::mutex> lock(g_registry_mutex);
  g_registry->push_back({name, real, static_cast<uint32_t>(GetCurrentThreadId())});
}

std::vector<RegisteredThread> RegisteredThreads() {
  std::lock_guard<std::mutex> lock(g_registry_mutex);
  return *g_registry;
}
