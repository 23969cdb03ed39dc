// Guest handles, guest dispatcher records and named objects, mapped to the
// kernel objects that stand for them. Everything here is guarded by
// KernelMutex; the functions take it themselves unless their name ends in
// Locked (then the caller holds it).
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "runtime/binding/guest_status.h"
#include "runtime/kernel/objects/kobject.h"

constexpr uint32_t kFirstHandle = 0x10000004;
constexpr uint32_t kHandleStep = 4;
constexpr uint32_t kCurrentThreadHandle = 0xFFFFFFFE;

constexpr uint32_t kStatusObjectNameExists = 0x40000000;
constexpr uint32_t kStatusInvalidHandle = 0xC0000008;

struct HandleTable {
  // A new handle for the object (one more reference); values only grow.
  uint32_t Add(kernel::KObject* object);
  // Removes a handle; answers its object when that was the object's last
  // handle, the object itself when other handles remain, null when unknown.
  // `last` tells which.
  kernel::KObject* Remove(uint32_t handle, bool* last);

  std::unordered_map<uint32_t, kernel::KObject*> handles;
  std::unordered_map<uint32_t, kernel::KObject*> dispatchers;
  std::map<std::string, kernel::KObject*> names;
  uint32_t next_handle = kFirstHandle;  // only grows: handle values are never reused
  // Stand-ins for guest records whose type byte has no dispatcher class,
  // by record address, with the byte they were made for; each address is
  // logged once.
  std::unordered_map<uint32_t, std::pair<uint8_t, kernel::KObject*>> unsupported;
};

// The kernel's tables (caller holds KernelMutex to touch them).
HandleTable& KernelHandles();

uint32_t CreateHandle(kernel::KObject* object);
uint32_t CreateHandleLocked(kernel::KObject* object);
// 0xFFFFFFFE answers CurrentGuestThread without the lock; null when unknown.
kernel::KObject* ObjectFromHandle(uint32_t handle);
kernel::KObject* ObjectFromHandleLocked(uint32_t handle);
// False for an unknown handle. OnClose runs after the lock is released when
// the object's last handle was closed; the object itself lives on.
bool CloseObjectHandle(uint32_t handle);

void RegisterDispatcher(kernel::KObject* object, uint32_t header_address);
void RegisterDispatcherLocked(kernel::KObject* object, uint32_t header_address);
// The object for a guest dispatcher record, made on first use; never null.
kernel::KObject* ObjectFromDispatcher(uint32_t header_address);
kernel::KObject* ObjectFromDispatcherLocked(uint32_t header_address);

kernel::KObject* FindNamedObject(const std::string& name);
kernel::KObject* FindNamedObjectLocked(const std::string& name);
void RegisterNamedObject(kernel::KObject* object, const std::string& name);
void RegisterNamedObjectLocked(kernel::KObject* object, const std::string& name);

// The name of a create call's guest OBJECT_ATTRIBUTES: its ANSI_STRING at +4,
// exactly Length bytes from Buffer; empty when any address is 0.
std::string ObjectAttributesName(uint32_t attributes_address);
void ObjectAttributesName(std::string& out, uint32_t attributes_address);

// Sets or clears an event (KEvent or EventObj) and wakes waiters when set;
// answers the previous state. Any other object (or null): false, no change.
bool SetEventState(kernel::KObject* object, bool state);
