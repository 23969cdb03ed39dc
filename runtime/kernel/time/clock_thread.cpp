/*
 * Publishes the host's clocks into a block of guest memory about once a millisecond. The loader
 * records the block's address, the start-up step reads it back and starts a thread on it, and that
 * thread loops over WriteTimeStampBundle. The address must therefore be recorded before the
 * start-up step runs, or no thread is made.
 */
#include "runtime/kernel/time/clock_thread.h"

#include <windows.h>
#include <timeapi.h>

#include <atomic>
#include <cstring>

#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/kernel/time/guest_time.h"
#include "runtime/log/log.h"
#include "runtime/startup_steps.h"

namespace {
std::atomic<uint32_t> g_bundle_address{0};

void Store64(uint8_t* p, uint64_t value) {
  const uint64_t be = ByteSwap64(value);
  // The atomic store needs a naturally aligned address; a misaligned field falls back to a byte
  // copy, which a reader may see half done.
  if (reinterpret_cast<uintptr_t>(p) % 8 == 0) {
    __atomic_store_n(reinterpret_cast<uint64_t*>(p), be, __ATOMIC_RELAXED);
  } else {
    std::memcpy(p, &be, 8);
  }
}

void Store32(uint8_t* p, uint32_t value) {
  const uint32_t be = ByteSwap32(value);
  if (reinterpret_cast<uintptr_t>(p) % 4 == 0) {
    __atomic_store_n(reinterpret_cast<uint32_t*>(p), be, __ATOMIC_RELAXED);
  } else {
    std::memcpy(p, &be, 4);
  }
}

DWORD WINAPI ClockThread(void* parameter) {
  // The parameter is the guest address itself packed into a pointer, so it must not be
  // dereferenced before GuestToHost has translated it.
  const auto address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(parameter));
  RegisterThread("clock");
  timeBeginPeriod(1);  // never lowered again: the guest expects 1 ms ticks
  for (;;) {
    const uint64_t interrupt_time = Counter100ns() - ClockStart100ns();
    WriteTimeStampBundle(address, interrupt_time, HostFileTime());
    Sleep(1);
  }
}
}  // namespace

void SetTimeStampBundleAddress(uint32_t guest_address) { g_bundle_address.store(guest_address); }
uint32_t TimeStampBundleAddress() { return g_bundle_address.load(); }

void WriteTimeStampBundle(uint32_t guest_address, uint64_t interrupt_time, uint64_t system_time) {
  uint8_t* bundle = GuestToHost(guest_address);
  Store64(bundle + 0, interrupt_time);
  Store64(bundle + 8, system_time);
  // Ticks come from the same interrupt time, 10000 units of 100 ns to the millisecond, and wrap at
  // 32 bits after about 49.7 days.
  Store32(bundle + 16, static_cast<uint32_t>(interrupt_time / 10000));
}

bool StartClockThreadAt(uint32_t guest_address) {
  if (guest_address == 0) return false;
  HANDLE thread = CreateThread(nullptr, 0, &ClockThread,
                               reinterpret_cast<void*>(static_cast<uintptr_t>(guest_address)), 0,
                               nullptr);
  if (thread == nullptr) {
    Log("clock: the clock thread could not be started (error %lu)", GetLastError());
    return false;
  }
  // Closing the handle doesn't stop the thread; it only gives up a reference that nobody needs.
  CloseHandle(thread);
  return true;
}

void StartClockThread() { StartClockThreadAt(TimeStampBundleAddress()); }
