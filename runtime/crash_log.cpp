/*
 * Formats a line on the stack, then writes it with a bounded wait for the log.
 */
#include "runtime/crash_log.h"

#include <windows.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "runtime/log.h"

namespace {
constexpr unsigned kFirstWaitMs = 1000;
std::atomic<bool> g_log_stuck{false};
}  // namespace

void CrashLog(const char* format, ...) {
  char message[2048];
  va_list args;
  va_start(args, format);
  vsnprintf(message, sizeof message, format, args);
  va_end(args);
  const unsigned wait = g_log_stuck.load() ? 0 : kFirstWaitMs;
  const ULONGLONG start = GetTickCount64();
  LogBounded(wait, message);
  // A write that took the full 1000 ms marks the log stuck, so later lines pass 0.
  if (wait && GetTickCount64() - start >= wait) g_log_stuck.store(true);
}
