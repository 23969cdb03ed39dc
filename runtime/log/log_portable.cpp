// The log where there is no Windows (the native test and fuzz build): Log
// and LogV, written to standard error when GV_NATIVE_LOG is set (the fuzz
// targets run millions of inputs and stay quiet by default), and the event
// rings, one a thread, always reached the slow way (no TLS slot).
#if !defined(_WIN32)
#include <cstdlib>

#include "runtime/log/log.h"

uint32_t log_detail::g_ring_slot = 0xFFFFFFFFu;

EventRing& log_detail::CurrentEventRingSlow() {
  thread_local EventRing ring{};
  return ring;
}

void LogV(const char* format, va_list args) {
  static const bool shown = std::getenv("GV_NATIVE_LOG") != nullptr;
  if (!shown) return;
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
}

void Log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogV(format, args);
  va_end(args);
}
#endif
