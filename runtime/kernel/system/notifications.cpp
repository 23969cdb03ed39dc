#include "runtime/kernel/system/notifications.h"

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "runtime/memory/guest_bytes.h"
#include "runtime/binding/guest_import.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/kernel/objects/host_events.h"
#include "runtime/log/log.h"

namespace {

constexpr uint32_t kSigninChanged = 10;

struct NotificationListener {
  uint64_t mask = 0;
  std::deque<uint64_t> queue;  // id in the low 32 bits, parameter in the high 32
};

// The listener mutex is never held together with KernelMutex: event
// changes happen after it is released.
std::mutex g_listener_mutex;
std::map<uint32_t, NotificationListener> g_listeners;

uint64_t Entry(uint32_t id, uint32_t parameter) {
  return static_cast<uint64_t>(parameter) << 32 | id;
}

bool Interested(uint64_t mask, uint32_t id) { return (mask >> ((id >> 16) & 0x3F)) & 1; }

void SetListenerEvent(uint32_t handle, bool state) { SetEventByHandle(handle, state); }

std::atomic<bool (*)()> g_signed_in_query{nullptr};

bool SignedIn() {
  bool (*query)() = g_signed_in_query.load(std::memory_order_acquire);
  return query && query();
}

}  // namespace

void SetSignedInQuery(bool (*query)()) { g_signed_in_query.store(query, std::memory_order_release); }

void BroadcastNotification(uint32_t id, uint32_t parameter) {
  std::vector<uint32_t> reached;
  {
    std::lock_guard<std::mutex> lock(g_listener_mutex);
    for (auto& [handle, listener] : g_listeners) {
      if (!Interested(listener.mask, id)) continue;
      listener.queue.push_back(Entry(id, parameter));
      reached.push_back(handle);
    }
  }
  Log("notify: %08X param %08X to %zu listener(s)", id, parameter, reached.size());
  for (uint32_t handle : reached) SetListenerEvent(handle, true);
}

GUEST_IMPORT(XamNotifyCreateListener) {
  const uint64_t mask = ctx.r3;
  const uint32_t handle = CreateHostEvent();
  bool queued = false;
  {
    std::lock_guard<std::mutex> lock(g_listener_mutex);
    NotificationListener& listener = g_listeners[handle];
    listener.mask = mask;
    if (SignedIn() && (mask & 1)) {
      listener.queue.push_back(Entry(kSigninChanged, 1));
      queued = true;
    }
  }
  if (queued) SetListenerEvent(handle, true);
  Log("XamNotifyCreateListener(areas %llX) -> %08X", static_cast<unsigned long long>(mask), handle);
  ctx.r3 = handle;
}

namespace {

// The event follows the queue: cleared once the queue is empty, set again
// when a broadcast queued an entry in between. The event is changed with the
// listener mutex released (SetEventState takes KernelMutex), and the queue is
// looked at once more afterwards, so an entry queued between taking the last
// one and clearing the event can't be left with its event clear.
void ClearListenerEventUnlessQueued(uint32_t handle) {
  SetListenerEvent(handle, false);
  bool queued;
  {
    std::lock_guard<std::mutex> lock(g_listener_mutex);
    auto it = g_listeners.find(handle);
    queued = it != g_listeners.end() && !it->second.queue.empty();
  }
  if (queued) SetListenerEvent(handle, true);
}

}  // namespace

GUEST_IMPORT(XNotifyGetNext) {
  const uint32_t handle = static_cast<uint32_t>(ctx.r3);
  const uint32_t wanted = static_cast<uint32_t>(ctx.r4);
  const uint32_t id_out = static_cast<uint32_t>(ctx.r5), param_out = static_cast<uint32_t>(ctx.r6);
  uint64_t taken = 0;
  bool now_empty;
  {
    std::lock_guard<std::mutex> lock(g_listener_mutex);
    auto it = g_listeners.find(handle);
    if (it == g_listeners.end() || it->second.queue.empty()) {
      // A handle that names no listener has no event of ours to clear.
      now_empty = it != g_listeners.end();
      ctx.r3 = 0;
    } else {
      std::deque<uint64_t>& queue = it->second.queue;
      auto entry = queue.begin();
      if (wanted != 0) {
        while (entry != queue.end() && static_cast<uint32_t>(*entry) != wanted) ++entry;
      }
      if (entry == queue.end()) {
        ctx.r3 = 0;
        return;  // nothing of that id: the event is left as it is
      }
      taken = *entry;
      queue.erase(entry);
      now_empty = queue.empty();
      ctx.r3 = 1;
    }
  }
  if (now_empty) ClearListenerEventUnlessQueued(handle);
  if (ctx.r3 == 0) return;
  if (id_out && GuestRangeValid(id_out, 4)) StoreBE32(GuestToHost(id_out), static_cast<uint32_t>(taken));
  if (param_out && GuestRangeValid(param_out, 4)) {
    StoreBE32(GuestToHost(param_out), static_cast<uint32_t>(taken >> 32));
  }
}
