#include "runtime/crash/crash_handlers.h"

#include <windows.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "runtime/crash/crash_log.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/log/log.h"
#include "runtime/log/process_exit.h"
#include "runtime/crash/stack_walk.h"
#include "runtime/startup_steps.h"

namespace {

constexpr DWORD kAccessViolation = 0xC0000005;
// RaiseException code of a g++ exception (the magic "GCC" with bit 29 set).
constexpr DWORD kGccExceptionMask = 0x20FFFFFF;
constexpr DWORD kGccException = 0x20474343;
constexpr DWORD kParkMs = 10000;

// The thread writing the one crash report (0: none yet), and whether that
// report is a fatal stop.
std::atomic<DWORD> g_reporter{0};
std::atomic<bool> g_fatal_stop{false};
std::atomic<bool> g_installed{false};

enum class ReportTurn { kWrite, kNested, kOther };

ReportTurn TakeReportTurn() {
  const DWORD self = GetCurrentThreadId();
  DWORD none = 0;
  if (g_reporter.compare_exchange_strong(none, self)) return ReportTurn::kWrite;
  return none == self ? ReportTurn::kNested : ReportTurn::kOther;
}

// Another thread is writing the report and will end the process; this one
// waits for that (bounded) so the report stays whole.
void ParkWhileOtherThreadReports() { Sleep(kParkMs); }

void LogLastEvents(const EventRing& ring) {
  CrashLog("  last events on this thread (oldest first):");
  for (uint32_t i = 0; i < 32; ++i) {
    const EventEntry& e = ring.entries[(ring.counter + i) % 32];
    if (e.what) CrashLog("    %-24s %08X %08X", e.what, e.a, e.b);
  }
}

void LogGuestOrHostAddress(const EXCEPTION_RECORD& record) {
  if (record.ExceptionCode != kAccessViolation || record.NumberParameters < 2) return;
  const ULONG_PTR kind_code = record.ExceptionInformation[0];
  const char* kind = kind_code == 0 ? "read" : kind_code == 1 ? "write" : "execute";
  const uint64_t a = record.ExceptionInformation[1];
  const uint64_t base = reinterpret_cast<uint64_t>(GuestBase());
  if (base != 0 && a >= base && a < base + kGuestReservationSize) {
    CrashLog("  guest %s at %08X (page not committed)", kind, static_cast<uint32_t>(a - base));
  } else {
    CrashLog("  host %s at %p (outside guest memory)", kind, reinterpret_cast<void*>(a));
  }
}

void TerminateHandler() {
  char text[400];
  snprintf(text, sizeof text, "an exception nothing caught");
  if (std::exception_ptr in_flight = std::current_exception()) {
    try {
      std::rethrow_exception(in_flight);
    } catch (const std::exception& e) {
      snprintf(text, sizeof text, "an exception nothing caught: %s", e.what());
    } catch (...) {
    }
  }
  FatalStop(text);
}

void AbortSignal(int signal_number) {
  // The C library resets the handler before it calls it; put it back so an
  // abort on a second thread also comes here (and waits for this report).
  signal(signal_number, &AbortSignal);
  FatalStop("abort");
}

void __cdecl InvalidParameter(const wchar_t*, const wchar_t*, const wchar_t*, unsigned,
                              uintptr_t) {
  FatalStop("a bad parameter to the C library");
}

void __cdecl PureCall() { FatalStop("a call of a pure virtual function"); }

// The C library's optional settings, looked up at run time: Wine's msvcrt
// lacks all three, so whichever is missing is skipped.
void SetUpCLibrary() {
  using SetAbortBehavior = unsigned(__cdecl*)(unsigned flags, unsigned mask);
  using InvalidParameterHandler = void(__cdecl*)(const wchar_t*, const wchar_t*, const wchar_t*,
                                                 unsigned, uintptr_t);
  using SetInvalidParameterHandler = InvalidParameterHandler(__cdecl*)(InvalidParameterHandler);
  using PureCallHandler = void(__cdecl*)();
  using SetPureCallHandler = PureCallHandler(__cdecl*)(PureCallHandler);
  constexpr unsigned kWriteAbortMessage = 1, kCallReportFault = 2;

  for (const wchar_t* name : {L"msvcrt.dll", L"ucrtbase.dll"}) {
    HMODULE crt = GetModuleHandleW(name);
    if (!crt) continue;
    if (auto f = reinterpret_cast<SetAbortBehavior>(GetProcAddress(crt, "_set_abort_behavior"))) {
      f(0, kWriteAbortMessage | kCallReportFault);
    }
    if (auto f = reinterpret_cast<SetInvalidParameterHandler>(
            GetProcAddress(crt, "_set_invalid_parameter_handler"))) {
      f(&InvalidParameter);
    }
    if (auto f = reinterpret_cast<SetPureCallHandler>(
            GetProcAddress(crt, "_set_purecall_handler"))) {
      f(&PureCall);
    }
  }
}

// The report of an unhandled exception, for the thread whose ring is given.
void ReportException(const EXCEPTION_RECORD& record, const CONTEXT& context,
                     const EventRing& ring) {
  // Lines of the unimplemented-import summary go through the plain Log.
  BoundLogWaits();
  CrashLog("=== CRASH: exception %08lX at host %p ===", record.ExceptionCode,
           record.ExceptionAddress);
  LogGuestOrHostAddress(record);
  WalkStack(context, MainModuleBase(), 32);
  LogLastEvents(ring);
  PrintUnimplementedImports();
  FlushLog();
}

// A stack overflow leaves the faulting thread almost no stack (under Wine
// about 2 KB, too little for the unhandled-exception filter even to be
// called: the thread would vanish and the process go on). A vectored
// handler, which runs first and needs little, hands the exception to a
// reporter thread made at start-up and waits there; the reporter writes the
// report and ends the process with the exception's code.
struct OverflowHandoff {
  EXCEPTION_POINTERS* info;
  const EventRing* ring;
  const char* name;
};
OverflowHandoff g_overflow;
std::atomic<bool> g_overflow_claimed{false};
HANDLE g_overflow_event = nullptr;

LONG CALLBACK StackOverflowHandler(EXCEPTION_POINTERS* info) {
  if (info->ExceptionRecord->ExceptionCode != EXCEPTION_STACK_OVERFLOW) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  if (!g_overflow_claimed.exchange(true)) {
    g_overflow = {info, &CurrentEventRing(), CurrentThreadName()};
    SetEvent(g_overflow_event);
  }
  for (;;) Sleep(INFINITE);  // the reporter ends the process
}

DWORD WINAPI StackOverflowReporter(void*) {
  WaitForSingleObject(g_overflow_event, INFINITE);
  const EXCEPTION_RECORD& record = *g_overflow.info->ExceptionRecord;
  SetCurrentThreadName(g_overflow.name);  // the report speaks for that thread
  if (TakeReportTurn() == ReportTurn::kWrite) {
    ReportException(record, *g_overflow.info->ContextRecord, *g_overflow.ring);
  } else {
    ParkWhileOtherThreadReports();
  }
  FlushLog();
  TerminateProcess(GetCurrentProcess(), record.ExceptionCode);
  return 0;
}

void InstallStackOverflowReport() {
  g_overflow_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!g_overflow_event) return;
  HANDLE reporter = CreateThread(nullptr, 256 * 1024, &StackOverflowReporter, nullptr, 0, nullptr);
  if (!reporter) return;
  CloseHandle(reporter);
  AddVectoredExceptionHandler(1, &StackOverflowHandler);
}

}  // namespace

// libstdc++ calls this for a pure virtual call; without it the reason would
// be lost in a plain terminate.
extern "C" void __cxa_pure_virtual() { PureCall(); }

void InstallCrashHandlers() {
  SetUnhandledExceptionFilter(&CrashFilter);
  std::set_terminate(&TerminateHandler);
  signal(SIGABRT, &AbortSignal);
  SetUpCLibrary();
  InstallStackOverflowReport();
  g_installed.store(true);
}

// abort() for all code linked into the program (ours, libstdc++'s terminate).
// The C library's abort goes through raise(SIGABRT), which sets the handler
// back to the default before calling it: a second thread aborting before the
// handler is put back would end the process at once, without the report the
// first thread is writing. Once the handlers are installed, abort is a fatal
// stop straight away, which lets the first report finish.
extern "C" void abort(void) {
  if (g_installed.load()) FatalStop("abort");
  raise(SIGABRT);
  _exit(3);
}

long __stdcall CrashFilter(_EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD& record = *info->ExceptionRecord;
  if ((record.ExceptionCode & kGccExceptionMask) == kGccException &&
      !(record.ExceptionFlags & EXCEPTION_NONCONTINUABLE)) {
    return EXCEPTION_CONTINUE_EXECUTION;  // the C++ runtime goes on to terminate
  }
  switch (TakeReportTurn()) {
    case ReportTurn::kWrite:
      break;
    case ReportTurn::kNested:
      // A fault inside a report: a fatal stop still ends with 3; a fault in
      // this filter is not reported again.
      if (g_fatal_stop.load()) EndProcess(3);
      return EXCEPTION_EXECUTE_HANDLER;
    case ReportTurn::kOther:
      ParkWhileOtherThreadReports();
      return EXCEPTION_EXECUTE_HANDLER;
  }
  ReportException(record, *info->ContextRecord, CurrentEventRing());
  return EXCEPTION_EXECUTE_HANDLER;
}

void FatalStop(const char* reason) {
  switch (TakeReportTurn()) {
    case ReportTurn::kWrite: {
      g_fatal_stop.store(true);
      BoundLogWaits();
      CrashLog("=== CRASH: the program stopped itself: %s ===", reason);
      CONTEXT context;
      RtlCaptureContext(&context);
      WalkStack(context, MainModuleBase(), 32);
      LogLastEvents(CurrentEventRing());
      PrintUnimplementedImports();
      break;
    }
    case ReportTurn::kNested:
      break;
    case ReportTurn::kOther:
      ParkWhileOtherThreadReports();
      break;
  }
  EndProcess(3);
}
