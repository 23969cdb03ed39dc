// Creating host objects with guest headers, optionally under a name: the
// shared part of the kernel's create imports.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "runtime/kernel/objects/kobject.h"

namespace kernel {

// Size of the guest record of a host-made object of a type, in bytes
// (event 16, semaphore 20, mutant 32, timer 40); 0 for other types.
uint32_t DispatcherRecordSize(uint8_t type);

// Zeroed, 16-byte aligned record from the runtime heap with the type byte,
// its size in words and the initial signal state written; 0 when the heap is
// full or the type has no record.
uint32_t AllocDispatcherRecord(uint8_t type, int32_t signal_state);

// Host objects with their guest records (not yet registered anywhere); null
// when no record could be allocated.
EventObj* NewHostEvent(uint8_t type, bool signalled);
KSemaphore* NewHostSemaphore(int32_t count, int32_t limit);
KMutant* NewHostMutant(GuestThread* owner);  // owner null = unowned
TimerObj* NewHostTimer(uint8_t type);

struct CreateResult {
  uint32_t status;  // 0, 0x40000000 (the name existed), 0xC0000017 (no memory)
  uint32_t handle;  // 0 when status is 0xC0000017
  KObject* object;
};

// The create imports' common rule, under one hold of KernelMutex so that two
// threads creating one name get one object: a non-empty name that is already
// known gives a new handle to that object (whatever its class) and
// 0x40000000; otherwise `make` builds the object (it must not take
// KernelMutex), which is entered in the dispatcher table, under its name when
// there is one, and given its first handle.
CreateResult CreateObject(const std::string& name, const std::function<KObject*()>& make);

}  // namespace kernel
