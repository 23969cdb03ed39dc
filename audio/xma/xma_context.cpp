#include "audio/xma/xma_context.h"

#include <immintrin.h>

#include <shared_mutex>

#include "runtime/kernel/threads/guest_thread.h"
#include "runtime/kernel/time/guest_time.h"

namespace xma {
namespace {
constexpr int64_t kCountedWaitNs = 1000000;
// An import spins this long for a held Context before it sleeps: a worker's
// turn that only writes blocks takes a few microseconds, and waking a
// sleeping thread costs far more under Wine. A turn that decodes a packet
// (up to about 0.2 ms) outlasts it.
constexpr int64_t kSpinForContextNs = 50'000;

struct ContextMap {
  kernel::HostMutex mutex;
  std::map<uint32_t, ContextRef> contexts;
  std::atomic<uint32_t> next_id{0};
};
ContextMap& Map() {
  static auto* map = new ContextMap();  // lives as long as the process
  return *map;
}
}  // namespace

Context::~Context() { CloseXmaDecoder(decoder); }

ContextRef AddXmaContext(uint32_t hardware_address) {
  ContextMap& m = Map();
  auto context = std::make_shared<Context>(hardware_address, m.next_id.fetch_add(1));
  std::lock_guard<kernel::HostMutex> hold(m.mutex);
  m.contexts[hardware_address] = context;
  return context;
}

ContextRef FindXmaContext(uint32_t hardware_address) {
  ContextMap& m = Map();
  std::shared_lock<kernel::HostMutex> hold(m.mutex);
  auto it = m.contexts.find(hardware_address);
  return it == m.contexts.end() ? nullptr : it->second;
}

ContextRef RemoveXmaContext(uint32_t hardware_address) {
  ContextMap& m = Map();
  std::lock_guard<kernel::HostMutex> hold(m.mutex);
  auto it = m.contexts.find(hardware_address);
  if (it == m.contexts.end()) return nullptr;
  ContextRef context = std::move(it->second);
  m.contexts.erase(it);
  return context;
}

std::vector<ContextRef> XmaContextSnapshot() {
  std::vector<ContextRef> out;
  XmaContextSnapshot(out);
  return out;
}

void XmaContextSnapshot(std::vector<ContextRef>& out) {
  out.clear();
  ContextMap& m = Map();
  std::shared_lock<kernel::HostMutex> hold(m.mutex);
  out.reserve(m.contexts.size());
  for (const auto& entry : m.contexts) out.push_back(entry.second);
}

WaitStatistics& XmaWaitStatistics() {
  static WaitStatistics statistics;
  return statistics;
}

std::unique_lock<kernel::HostMutex> LockForImport(Context& context) {
  std::unique_lock<kernel::HostMutex> hold(context.lock, std::try_to_lock);
  if (hold.owns_lock()) return hold;  // no wait at all: nothing to time
  const int64_t t0 = NowNs();
  while (!hold.owns_lock()) {
    for (int k = 0; k < 16 && !hold.try_lock(); ++k) _mm_pause();
    if (!hold.owns_lock() && NowNs() - t0 > kSpinForContextNs) hold.lock();
  }
  const int64_t waited = NowNs() - t0;
  if (waited > kCountedWaitNs) {
    WaitStatistics& s = XmaWaitStatistics();
    s.waits.fetch_add(1);
    s.total_ns.fetch_add(waited);
    if (waited > s.longest_ns.load()) {
      s.longest_ns.exchange(waited);
      const kernel::GuestThread* thread = CurrentGuestThread();
      s.longest_thread.exchange(thread ? thread->id : 0);
    }
  }
  return hold;
}

WorkSignal& XmaWorkSignal() {
  static WorkSignal signal;
  return signal;
}

void SignalXmaWork() {
  WorkSignal& s = XmaWorkSignal();
  uint32_t sleepers;
  {
    std::lock_guard<kernel::HostMutex> hold(s.mutex);
    ++s.counter;
    sleepers = s.sleepers.load();
  }
  // A worker watching the counter sees it move without a wake.
  if (sleepers != 0) s.wake.notify_all();
}

}  // namespace xma
