#include "services/xam/system_notifications.h"

#include <atomic>

#include "runtime/kernel/notifications.h"

// The listener queues live in the kernel; until they are linked in, the
// notification only reaches the observer.
extern void BroadcastNotification(uint32_t id, uint32_t parameter) __attribute__((weak));

namespace {
std::atomic<void (*)(uint32_t, uint32_t)> g_observer{nullptr};
}  // namespace

void SendXamNotification(uint32_t id, uint32_t parameter) {
  if (auto* observer = g_observer.load()) observer(id, parameter);
  if (&BroadcastNotification != nullptr) BroadcastNotification(id, parameter);
}

void SetXamNotificationObserver(void (*observer)(uint32_t, uint32_t)) { g_observer = observer; }
