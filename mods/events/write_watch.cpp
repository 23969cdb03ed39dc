/*
 * Catches the first write into one page of unpacked data by making it read-only.
 * WatchInflateOutput arms the page; then either the exception handler or DisarmWatchForRead ends
 * the watch through Unwatch. The page address in g_watched_page is the only shared state:
 * compare-and-swap on it decides who arms and who disarms, and once it is 0 again a later output
 * can be watched.
 */
#include "mods/events/write_watch.h"

#include <windows.h>

#include <atomic>
#include <cstring>

#include "mods/hooks/mod_switches.h"
#include "runtime/kernel/time/guest_time.h"
#include "runtime/log/log.h"
#include "runtime/memory/guest_memory.h"

namespace mods {

constinit std::atomic<uintptr_t> g_watched_page{0};

namespace {

constexpr uintptr_t kPageSize = 4096;

double Seconds() { return static_cast<double>(NowNs()) / 1e9; }

uint32_t GuestOf(uintptr_t host) { return static_cast<uint32_t>(host - reinterpret_cast<uintptr_t>(GuestBase())); }

// Takes the page back from the watch; false when another thread did first.
bool Unwatch(uintptr_t page) {
  uintptr_t expected = page;
  // Only the thread that swaps the address to 0 goes on to unprotect and log, so one watch ends
  // with one report.
  if (!g_watched_page.compare_exchange_strong(expected, 0)) return false;
  DWORD old = 0;
  VirtualProtect(reinterpret_cast<void*>(page), kPageSize, PAGE_READWRITE, &old);
  return true;
}

LONG CALLBACK WatchHandler(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* record = info->ExceptionRecord;
  if (record->ExceptionCode != EXCEPTION_ACCESS_VIOLATION || record->NumberParameters < 2) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  const uintptr_t data = record->ExceptionInformation[1];
  const uintptr_t page = g_watched_page.load();
  // Faults outside the watched page go on to the other handlers. The whole page counts, so a write
  // beside the tags ends the watch too.
  if (page == 0 || data < page || data - page >= kPageSize || !Unwatch(page)) return EXCEPTION_CONTINUE_SEARCH;
  // Logged relative to the program's base, so the position doesn't depend on where it was loaded.
  const uintptr_t image = reinterpret_cast<uintptr_t>(GetModuleHandleW(nullptr));
  Log("watch: write to guest %08X by thread %lu at host RVA %llX (%.4f s)", GuestOf(data), GetCurrentThreadId(),
      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(record->ExceptionAddress) - image), Seconds());
  return EXCEPTION_CONTINUE_EXECUTION;  // the write runs again, now on a writable page
}

void InstallHandlerOnce() {
  // The static is initialised once even when several threads arrive together; the 1 puts the
  // handler ahead of those already registered.
  static const void* handler = AddVectoredExceptionHandler(1, &WatchHandler);
  (void)handler;
}

}  // namespace

void WatchInflateOutput(uint32_t address, uint32_t size) {
  if (!ModSwitchOn(ModSwitch::kWatchTags)) return;
  InstallHandlerOnce();
  if (g_watched_page.load() != 0 || GuestBase() == nullptr || !GuestRangeCommitted(address, size)) return;
  // Without the size test, size - 4 would wrap for outputs under 4 bytes. Only offsets that are
  // multiples of 4 are compared: a size of 10 tests 0 and 4.
  for (uint32_t at = 0; size >= 4 && at <= size - 4; at += 4) {
    if (std::memcmp(GuestToHost(address + at), "hDES", 4) != 0) continue;
    const uintptr_t page = reinterpret_cast<uintptr_t>(GuestToHost(address + at)) & ~(kPageSize - 1);
    uintptr_t none = 0;
    // Published before the page is protected, so a write that faults at once already finds its
    // page here.
    if (!g_watched_page.compare_exchange_strong(none, page)) return;
    DWORD old = 0;
    if (!VirtualProtect(reinterpret_cast<void*>(page), kPageSize, PAGE_READONLY, &old)) {
      g_watched_page.store(0);
      return;
    }
    Log("watch: tags at %08X; page protected (%.4f s, thread %lu)", address + at, Seconds(), GetCurrentThreadId());
    return;
  }
}

void DisarmWatchForRead(uint32_t destination, uint32_t bytes) {
  const uintptr_t page = g_watched_page.load(std::memory_order_relaxed);
  if (page == 0 || bytes == 0) return;
  const uintptr_t first = reinterpret_cast<uintptr_t>(GuestToHost(destination));
  const uintptr_t end = first + bytes;
  // Both ranges exclude their end: a read that stops exactly at the page start leaves the watch
  // armed, one byte more ends it. Then the logged address is the page start, the first watched
  // byte to be written.
  if (end <= page || first >= page + kPageSize || !Unwatch(page)) return;
  Log("watch: the game's file read writes guest %08X (%.4f s, thread %lu); page unprotected",
      GuestOf(first > page ? first : page), Seconds(), GetCurrentThreadId());
}

}  // namespace mods
