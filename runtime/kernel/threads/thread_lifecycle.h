// Creating, starting and ending guest threads, and their host priorities.
#pragma once
#include <cstdint>

#include "runtime/kernel/threads/guest_thread.h"
#include "runtime/kernel/objects/host_sync.h"

// Makes a guest thread (id from the shared counter), builds its guest block
// with a stack of 256 KB when stack_size is at most 256 KB and stack_size
// otherwise, and starts its host thread (16 MB stack reservation) running
// GuestThreadStart. It makes no guest handle. Null when the runtime heap had
// no room for the block or the host thread could not be made (logged).
kernel::GuestThread* CreateGuestThread(uint32_t stack_size, uint32_t start_address,
                                       uint32_t start_context, uint32_t xapi_startup,
                                       uint8_t suspend_count, const char* name);

// Notified (with KernelMutex) when a suspend count drops: threads created
// suspended sleep on it before their first instruction.
extern kernel::HostConditionVariable ThreadResumeCondition;

// The host priority for a guest priority: 16 or more is the highest, any
// other the normal one (Windows THREAD_PRIORITY_* values).
int HostPriorityFor(int32_t guest_priority);
// Applies it to a running host thread (nothing when that has ended).
void ApplyHostPriority(uint32_t host_thread_id, int32_t guest_priority);
