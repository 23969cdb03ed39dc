/*
 * Logs the stop reason before ending the process with code 3.
 */
#include "runtime/crash_handlers.h"

#include "runtime/log.h"
#include "runtime/process_exit.h"

void InstallCrashHandlers() {}

void FatalStop(const char* reason) {
  Log("=== CRASH: the program stopped itself: %s ===", reason);
  EndProcess(3);
}
