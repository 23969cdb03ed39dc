#include "audio/xma/xma_context.h"

#include "runtime/kernel/threads/guest_thread.h"
#include "runtime/kernel/time/guest_time.h"

namespace xma {
namespace {
constexpr int64_t kCountedWaitNs = 1000000;

struct ContextMap {
  std::mutex mutex;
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
  std::lock_guard<std::mutex> hold(m.mutex);
  m.contexts[hardware_address] = context;
  return context;
}

ContextRef FindXmaContext(uint32_t hardware_address) {
  ContextMap& m = Map();
  std::lock_guard<std::mutex> hold(m.mutex);
  auto it = m.contexts.find(hardware_address);
  return it == m.contexts.end() ? nullptr : it->second;
}

ContextRef RemoveXmaContext(uint32_t hardware_address) {
  ContextMap& m = Map();
  std::lock_guard<std::mutex> hold(m.mutex);
  auto it = m.contexts.find(hardware_address);
  if (it == m.contexts.end()) return nullptr;
  ContextRef context = std::move(it->second);
  m.contexts.erase(it);
  return context;
}

std::vector<ContextRef> XmaContextSnapshot() {
  ContextMap& m = Map();
  std::lock_guard<std::mutex> hold(m.mutex);
  std::vector<ContextRef> out;
  out.reserve(m.contexts.size());
  for (const auto& entry : m.contexts) out.push_back(entry.second);
  return out;
}

WaitStatistics& XmaWaitStatistics() {
  static WaitStatistics statistics;
  return statistics;
}

std::unique_lock<std::mutex> LockForImport(Context& context) {
  const int64_t t0 = NowNs();
  std::unique_lock<std::mutex> hold(context.lock);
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
  {
    std::lock_guard<std::mutex> hold(s.mutex);
    ++s.counter;
  }
  s.wake.notify_all();
}

}  // namespace xma
