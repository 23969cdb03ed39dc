/*
 * Hands each notification to one optional observer and then to the kernel's broadcast; setting an
 * observer replaces the previous one.
 */
#include "services/xam/user/system_notifications.h"

#include <atomic>

#include "runtime/kernel/system/notifications.h"

namespace {
std::atomic<void (*)(uint32_t, uint32_t)> g_observer{nullptr};
}  // namespace

void SendXamNotification(uint32_t id, uint32_t parameter) {
  // A single load serves both the test and the call, so a concurrent reset to null can't slip in
  // between.
  if (auto* observer = g_observer.load()) observer(id, parameter);
  BroadcastNotification(id, parameter);
}

void SetXamNotificationObserver(void (*observer)(uint32_t, uint32_t)) { g_observer = observer; }
