/*
 * Builds each dispatcher object as a pair, a guest record and a host object whose header field
 * holds the record's address, then publishes it. The factories allocate the record first, so a
 * full heap leaves no host object to undo. CreateObject runs the name lookup, the factory, the
 * registrations and the handle creation in that order.
 */
#include "runtime/kernel/objects/named_objects.h"

#include <mutex>

#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/kernel/objects/handle_table.h"
#include "runtime/kernel/objects/kernel_mutex.h"

namespace kernel {

uint32_t DispatcherRecordSize(uint8_t type) {
  switch (type) {
    case kTypeNotificationEvent:
    case kTypeSynchronizationEvent:
      return 16;
    case kTypeSemaphore:
      return 20;
    case kTypeMutant:
      return 32;
    case kTypeNotificationTimer:
    case kTypeSynchronizationTimer:
      return 40;
    default:
      return 0;
  }
}

uint32_t AllocDispatcherRecord(uint8_t type, int32_t signal_state) {
  const uint32_t size = DispatcherRecordSize(type);
  if (size == 0) return 0;
  const uint32_t address = RuntimeHeapAlloc(size, 16);
  if (address == 0) return 0;
  uint8_t* record = GuestToHost(address);
  StoreBE8(record + kHeaderType, type);
  // A 16-byte event stores 4 here and a 40-byte timer 10.
  StoreBE8(record + kHeaderSizeWords, static_cast<uint8_t>(size / 4));
  StoreBE32(record + kHeaderSignalState, static_cast<uint32_t>(signal_state));
  return address;
}

EventObj* NewHostEvent(uint8_t type, bool signalled) {
  const uint32_t record = AllocDispatcherRecord(type, signalled ? 1 : 0);
  if (record == 0) return nullptr;
  auto* event = new EventObj(type, signalled);
  event->header = record;
  return event;
}

KSemaphore* NewHostSemaphore(int32_t count, int32_t limit) {
  const uint32_t record = AllocDispatcherRecord(kTypeSemaphore, count);
  if (record == 0) return nullptr;
  // KSemaphore::PullState reads the limit back from this word, so without the write the first pull
  // would replace the host's maximum.
  StoreBE32(GuestToHost(record + kSemaphoreLimit), static_cast<uint32_t>(limit));
  auto* semaphore = new KSemaphore(count, limit);
  semaphore->header = record;
  return semaphore;
}

KMutant* NewHostMutant(GuestThread* owner) {
  // These match what KMutant::PushState writes: 1 when free, and 1 - 1 = 0 when held once.
  const uint32_t record = AllocDispatcherRecord(kTypeMutant, owner != nullptr ? 0 : 1);
  if (record == 0) return nullptr;
  auto* mutant = new KMutant();
  mutant->owner = owner;
  // Initial ownership counts as one acquisition.
  mutant->recursion_count = owner != nullptr ? 1 : 0;
  mutant->header = record;
  return mutant;
}

TimerObj* NewHostTimer(uint8_t type) {
  const uint32_t record = AllocDispatcherRecord(type, 0);
  if (record == 0) return nullptr;
  auto* timer = new TimerObj(type);
  timer->header = record;
  return timer;
}

CreateResult CreateObject(const std::string& name, const std::function<KObject*()>& make) {
  std::lock_guard<HostMutex> hold(KernelMutex);
  if (!name.empty()) {
    // The factory doesn't run on this path, so the caller's type, counts or initial state have no
    // effect on the existing object.
    if (KObject* existing = FindNamedObjectLocked(name)) {
      return {kStatusObjectNameExists, CreateHandleLocked(existing), existing};
    }
  }
  KObject* object = make();
  // Leaving before any registration keeps the tables free of a half-made object.
  if (object == nullptr) return {kStatusNoMemory, 0, nullptr};
  if (object->header != 0) RegisterDispatcherLocked(object, object->header);
  if (!name.empty()) RegisterNamedObjectLocked(object, name);
  return {kStatusSuccess, CreateHandleLocked(object), object};
}

}  // namespace kernel
