// A small program that ends the way its first argument names, with the crash
// handlers installed as the host programs install them. The crash report
// tests run it and read its output and exit code.
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "runtime/crash/crash_handlers.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/log/log.h"
#include "runtime/log/process_exit.h"
#include "runtime/startup_steps.h"

namespace {

// A virtual call during construction reaches the pure entry of Base's own
// table (this file is built without devirtualisation, see the .cmake).
struct Base {
  Base() { Start(); }
  void Start() { Run(); }
  virtual ~Base() = default;
  virtual void Run() = 0;
};
struct Derived : Base {
  void Run() override {}
};

void RecordGuestCalls(int count) {
  for (int i = 0; i < count; ++i) RecordEvent("guest call", 0x82000000 + i, i);
}

[[noreturn]] void GuestWrite() {
  if (!ReserveGuestMemory()) EndProcess(1);
  RecordGuestCalls(34);
  *reinterpret_cast<volatile uint32_t*>(GuestBase() + 0x50000010) = 1;
  EndProcess(0);
}

[[noreturn]] void HostRead() {
  if (!ReserveGuestMemory()) EndProcess(1);
  RecordGuestCalls(2);
  volatile uint32_t* volatile address = reinterpret_cast<volatile uint32_t*>(uintptr_t{0x18});
  volatile uint32_t value = *address;
  (void)value;
  EndProcess(0);
}

[[noreturn]] void BadIndirectCall() {
  RecordEvent("indirect call", 0x82100000, 0x82000400);
  RecordEvent("bad indirect call", 0x82345678, 0x82001234);
  __builtin_trap();
}

[[noreturn]] void TwoAborts() {
  HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  auto body = [go] {
    WaitForSingleObject(go, INFINITE);
    abort();
  };
  std::thread a(body), b(body);
  SetEvent(go);
  a.join();
  b.join();
  EndProcess(0);
}

// A fault while this thread holds the log mutex, in the middle of writing a
// line: the report must still be written, whole, and the process must end.
void FaultInsideTheLog() {
  SetLogWriteHookForTests(nullptr);  // the report's own lines write normally
  *reinterpret_cast<volatile uint32_t*>(uintptr_t{0x28}) = 1;
}

[[noreturn]] void FaultWhileLogging() {
  RecordGuestCalls(2);
  SetLogWriteHookForTests(&FaultInsideTheLog);
  Log("this line is never written");
  EndProcess(0);
}

// Another thread holds the log mutex and never lets it go (here: it waits
// forever in the middle of a line) while this one stops the program.
HANDLE g_log_held = nullptr;

void HoldTheLogForever() {
  SetLogWriteHookForTests(nullptr);
  SetEvent(g_log_held);
  for (;;) Sleep(1000);
}

[[noreturn]] void StopWhileAnotherThreadHoldsTheLog() {
  g_log_held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread([] {
    SetLogWriteHookForTests(&HoldTheLogForever);
    Log("this line is never written");
  }).detach();
  WaitForSingleObject(g_log_held, INFINITE);
  FatalStop("the log is held elsewhere");
}

// Unbounded recursion on a thread of its own.
int Recurse(int depth) {
  volatile char pad[512];
  pad[0] = static_cast<char>(depth);
  return Recurse(depth + 1) + pad[0];
}

[[noreturn]] void StackOverflow() {
  std::thread([] {
    RegisterThread("deep");
    RecordEvent("guest call", 0x82000100, 7);
    Recurse(0);
  }).join();
  Log("the thread that overflowed is gone and the program went on");
  EndProcess(0);
}

// Named threads in three states, one of them logging without pause while
// the stacks are dumped again and again.
[[noreturn]] void DumpStacks() {
  // The dumps start once both running threads are registered, however long
  // a loaded machine takes to start them.
  static std::atomic<int> registered{0};
  std::thread([] {
    RegisterThread("sleeper");
    registered.fetch_add(1);
    for (;;) Sleep(1000);
  }).detach();
  std::thread([] {
    RegisterThread("logger");
    registered.fetch_add(1);
    for (unsigned i = 0;; ++i) Log("logger line %u", i);
  }).detach();
  std::thread ended([] { RegisterThread("ended"); });
  ended.join();
  while (registered.load() < 2) Sleep(1);
  for (int i = 0; i < 20; ++i) DumpThreadStacks();
  Log("dumps done");
  EndProcess(0);
}

}  // namespace

int main(int argc, char** argv) {
  InstallCrashHandlers();
  const char* what = argc >= 2 ? argv[1] : "";
  if (!strcmp(what, "guest-write")) GuestWrite();
  if (!strcmp(what, "host-read")) HostRead();
  if (!strcmp(what, "bad-indirect-call")) BadIndirectCall();
  if (!strcmp(what, "throw-std")) throw std::runtime_error("the disc tray is open");
  if (!strcmp(what, "throw-int")) throw 42;
  if (!strcmp(what, "abort")) abort();
  if (!strcmp(what, "two-aborts")) TwoAborts();
  if (!strcmp(what, "pure-virtual")) Derived d;
  if (!strcmp(what, "fatal-stop")) FatalStop("the guest asked for it");
  if (!strcmp(what, "dump-stacks")) DumpStacks();
  if (!strcmp(what, "fault-while-logging")) FaultWhileLogging();
  if (!strcmp(what, "stack-overflow")) StackOverflow();
  if (!strcmp(what, "stop-while-log-held")) StopWhileAnotherThreadHoldsTheLog();
  Log("unknown scenario '%s'", what);
  EndProcess(2);
}
