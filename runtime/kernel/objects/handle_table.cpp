/*
 * Maps guest handles, dispatcher record addresses and names to kernel objects, with KernelMutex
 * guarding the maps. Only handles count as references: closing the last one runs OnClose, while
 * the other maps just point at the object. A dispatcher lookup reads the type byte from guest
 * memory each time, because the guest may rewrite a record in place, and makes a new object when
 * the byte no longer fits. Nothing here deletes an object, so a pointer taken from a lookup
 * outlives the lock and the handle.
 */
#include "runtime/kernel/objects/handle_table.h"

#include <mutex>

#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/kernel/threads/guest_thread.h"
#include "runtime/kernel/objects/kernel_mutex.h"
#include "runtime/log/log.h"

namespace {
using kernel::KObject;
using Hold = std::lock_guard<kernel::HostMutex>;

// The constructor arguments are only starting values; the caller pulls the real state from the
// record. Thread records get null here, so a thread must be entered with RegisterDispatcher before
// its record is looked up.
KObject* NewObjectForType(uint8_t type) {
  switch (type) {
    case kernel::kTypeNotificationEvent:
    case kernel::kTypeSynchronizationEvent:
      return new kernel::KEvent(type);
    case kernel::kTypeMutant:
      return new kernel::KMutant();
    case kernel::kTypeSemaphore:
      return new kernel::KSemaphore(0, 1);
    case kernel::kTypeNotificationTimer:
    case kernel::kTypeSynchronizationTimer:
      return new kernel::KTimer(type);
    default:
      return nullptr;
  }
}

// A record whose type byte has no dispatcher class: one stand-in per address
// and byte, logged once per address. A notification event stands in for an
// unknown kind (its state is pulled from the record at every use); the header
// block of a host-only object gets a record that waits refuse.
KObject* UnsupportedStandIn(HandleTable& table, uint32_t address, uint8_t type) {
  auto found = table.unsupported.find(address);
  if (found != table.unsupported.end() && found->second.first == type) {
    return found->second.second;
  }
  if (found == table.unsupported.end()) {
    Log("kernel: unsupported dispatcher type %u at %08X", type, address);
  }
  KObject* object = type == kernel::kTypeHostOnly
                        ? static_cast<KObject*>(new kernel::NonWaitableRecord())
                        : new kernel::KEvent(kernel::kTypeNotificationEvent);
  object->header = type == kernel::kTypeHostOnly ? 0 : address;
  table.unsupported[address] = {type, object};
  return object;
}
}  // namespace

HandleTable& KernelHandles() {
  // Never destroyed: guest and service threads may still use it while the
  // process ends.
  static HandleTable* table = new HandleTable();
  return *table;
}

uint32_t HandleTable::Add(KObject* object) {
  const uint32_t handle = next_handle;
  next_handle += kHandleStep;
  handles[handle] = object;
  object->reference_count += 1;
  return handle;
}

// An unknown handle leaves `last` false, so closing a handle twice cannot run OnClose a second
// time.
KObject* HandleTable::Remove(uint32_t handle, bool* last) {
  *last = false;
  auto found = handles.find(handle);
  if (found == handles.end()) return nullptr;
  KObject* object = found->second;
  handles.erase(found);
  object->reference_count -= 1;
  *last = object->reference_count == 0;
  return object;
}

uint32_t CreateHandleLocked(KObject* object) { return KernelHandles().Add(object); }

uint32_t CreateHandle(KObject* object) {
  Hold hold(KernelMutex);
  return CreateHandleLocked(object);
}

KObject* ObjectFromHandleLocked(uint32_t handle) {
  // This value never collides with a real handle: those start at 0x10000004 and step by 4, so they
  // are multiples of 4. It has no table entry either, so closing it fails. On a host thread with
  // no guest thread the answer is null.
  if (handle == kCurrentThreadHandle) return CurrentGuestThread();
  HandleTable& table = KernelHandles();
  auto found = table.handles.find(handle);
  return found == table.handles.end() ? nullptr : found->second;
}

KObject* ObjectFromHandle(uint32_t handle) {
  if (handle == kCurrentThreadHandle) return CurrentGuestThread();
  Hold hold(KernelMutex);
  return ObjectFromHandleLocked(handle);
}

bool CloseObjectHandle(uint32_t handle) {
  KObject* object;
  bool last;
  {
    Hold hold(KernelMutex);
    // The removal and the count drop happen under one lock, so of two threads closing the last two
    // handles exactly one sees `last` set.
    object = KernelHandles().Remove(handle, &last);
  }
  if (object == nullptr) return false;
  if (last) object->OnClose();  // outside the lock: it may do host file I/O
  return true;
}

// Replaces an earlier entry for the same address and takes no reference.
void RegisterDispatcherLocked(KObject* object, uint32_t header_address) {
  object->header = header_address;
  KernelHandles().dispatchers[header_address] = object;
}

void RegisterDispatcher(KObject* object, uint32_t header_address) {
  Hold hold(KernelMutex);
  RegisterDispatcherLocked(object, header_address);
}

KObject* ObjectFromDispatcherLocked(uint32_t header_address) {
  HandleTable& table = KernelHandles();
  const uint8_t type = LoadBE8(GuestToHost(header_address + kernel::kHeaderType));
  auto found = table.dispatchers.find(header_address);
  // A thread's object is kept whatever the byte says; other objects must match it. For example, an
  // event record (type 0) rewritten as a semaphore (type 5) misses here and gets a new object
  // below.
  if (found != table.dispatchers.end() &&
      (found->second->type == type || found->second->type == kernel::kTypeThread)) {
    return found->second;
  }
  KObject* object = NewObjectForType(type);
  if (object == nullptr) {
    object = UnsupportedStandIn(table, header_address, type);
    object->PullState();
    return object;
  }
  object->header = header_address;
  object->PullState();
  // A stale entry (the record was re-initialised as another kind) is
  // replaced; its object stays alive for any handle that still names it.
  table.dispatchers[header_address] = object;
  return object;
}

KObject* ObjectFromDispatcher(uint32_t header_address) {
  Hold hold(KernelMutex);
  return ObjectFromDispatcherLocked(header_address);
}

KObject* FindNamedObjectLocked(const std::string& name) {
  HandleTable& table = KernelHandles();
  auto found = table.names.find(name);
  return found == table.names.end() ? nullptr : found->second;
}

KObject* FindNamedObject(const std::string& name) {
  Hold hold(KernelMutex);
  return FindNamedObjectLocked(name);
}

// A later object takes over the name in the map. A caller that wants the first one to win must
// look up and register under a single hold of the lock.
void RegisterNamedObjectLocked(KObject* object, const std::string& name) {
  object->name = name;
  KernelHandles().names[name] = object;
}

void RegisterNamedObject(KObject* object, const std::string& name) {
  Hold hold(KernelMutex);
  RegisterNamedObjectLocked(object, name);
}

// Clears the output first, so each early return leaves an empty name and not the caller's old
// text.
void ObjectAttributesName(std::string& out, uint32_t attributes_address) {
  out.clear();
  // The records' fields are reached with 32-bit additions: refuse records
  // that would wrap to guest 0.
  if (attributes_address == 0 || !GuestRangeInSpace(attributes_address, 12)) return;
  const uint32_t string_address = LoadBE32(GuestToHost(attributes_address + 4));
  if (string_address == 0 || !GuestRangeInSpace(string_address, 8)) return;
  const uint16_t length = LoadBE16(GuestToHost(string_address));
  const uint32_t buffer = LoadBE32(GuestToHost(string_address + 4));
  if (buffer == 0) return;
  out.assign(reinterpret_cast<const char*>(GuestToHost(buffer)), length);
}

std::string ObjectAttributesName(uint32_t attributes_address) {
  std::string name;
  ObjectAttributesName(name, attributes_address);
  return name;
}

bool SetEventState(KObject* object, bool state) {
  // The cast of null is null, so a null object is refused too. The false answered here looks the
  // same as that of an event that was clear.
  auto* event = dynamic_cast<kernel::KEvent*>(object);
  if (event == nullptr) return false;
  Hold hold(KernelMutex);
  // The guest may have changed the record directly, so the state is pulled first; otherwise the
  // previous state answered could be stale.
  event->PullState();
  const bool previous = event->signalled != 0;
  event->signalled = state ? 1 : 0;
  event->PushState();
  // Waiters are notified after the new state is in the record. Clearing an event cannot satisfy a
  // wait, so it wakes nobody.
  if (state) NotifyKernelWaiters();
  return previous;
}
