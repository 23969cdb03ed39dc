/*
 * Formats each line into a fixed buffer, cutting text past 2047 characters, before logging it.
 */
#include "runtime/crash/crash_log.h"

#include <cstdarg>
#include <cstdio>

#include "runtime/log/log.h"

void CrashLog(const char* format, ...) {
  char message[2048];
  va_list args;
  va_start(args, format);
  vsnprintf(message, sizeof message, format, args);
  va_end(args);
  LogCrashLine(message);
}
