// Host functions handed to the game as guest addresses (exports looked up at
// run time): entry i stands for 0x8E000000 + 4 * i. The storage is reserved
// once for the whole capacity, so readers never see it move and need no lock;
// writers append under the list's own lock.
#include <windows.h>

#include <atomic>

#include "runtime/binding/call_indirect.h"
#include "runtime/log/log.h"

namespace {
struct HostThunk {
  const char* name;
  PPCFunc* host;
};

struct HostThunkList {
  SRWLOCK lock = SRWLOCK_INIT;
  HostThunk* entries = nullptr;  // kHostThunkCapacity entries once the first is added
  std::atomic<uint32_t> length{0};
  ~HostThunkList() { delete[] entries; }
};
HostThunkList g_thunks;
}  // namespace

uint32_t RegisterHostThunk(const char* name, PPCFunc* host) {
  HostThunkList& list = g_thunks;
  AcquireSRWLockExclusive(&list.lock);
  uint32_t n = list.length.load(std::memory_order_relaxed);
  uint32_t address = 0;
  if (!list.entries) list.entries = new HostThunk[kHostThunkCapacity];
  for (uint32_t i = 0; i < n && !address; ++i) {
    if (list.entries[i].host == host) address = kHostThunkBase + 4 * i;
  }
  if (!address && n < kHostThunkCapacity) {
    list.entries[n] = {name, host};
    list.length.store(n + 1, std::memory_order_release);
    address = kHostThunkBase + 4 * n;
  }
  ReleaseSRWLockExclusive(&list.lock);
  return address;
}

bool CallHostThunk(PPCContext& ctx, uint8_t* base, uint32_t target) {
  if (target < kHostThunkBase) return false;
  const uint32_t i = (target - kHostThunkBase) / 4;
  if (i >= g_thunks.length.load(std::memory_order_acquire)) return false;
  const HostThunk& t = g_thunks.entries[i];
  RecordEvent(t.name, static_cast<uint32_t>(ctx.lr), static_cast<uint32_t>(ctx.r3));
  t.host(ctx, base);
  return true;
}
