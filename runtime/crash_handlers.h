// Crash reports: unhandled exceptions and fatal stops end the process with a
// report in the log.
#pragma once

void InstallCrashHandlers();
// "=== CRASH: the program stopped itself: %s ===", then exit code 3.
[[noreturn]] void FatalStop(const char* reason);
