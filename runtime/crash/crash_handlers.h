// Crash reports: an unhandled hardware or system exception ends the process
// with the exception's code, a fatal stop (abort, an exception nothing
// caught, a bad parameter to the C library, a call of a pure virtual
// function) with exit code 3; both write a report into the log first.
#pragma once

struct _EXCEPTION_POINTERS;

// Installs CrashFilter as the unhandled-exception filter, the terminate
// handler, the SIGABRT handler, the abort behaviour (no message, no fault
// report) and the invalid-parameter and pure-call handlers, where the C
// library has them; then the stack-overflow report (a vectored handler and
// the reporter thread that writes the report for the overflowed thread).
void InstallCrashHandlers();

// The unhandled-exception filter: writes "=== CRASH: exception %08lX at host
// %p ===", the guest or host address of an access violation, the stack and
// the thread's last events, and answers 1 (the process ends with the code).
// A g++ exception in flight is let through to the C++ runtime, which ends in
// the terminate handler.
long __stdcall CrashFilter(_EXCEPTION_POINTERS* info);

// "=== CRASH: the program stopped itself: %s ===", then exit code 3.
[[noreturn]] void FatalStop(const char* reason);

// Logs the stack of every other registered, running thread; nothing stops.
void DumpThreadStacks();
