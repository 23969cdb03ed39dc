// The one lock of the kernel's object state and the one condition variable
// on which every kernel wait sleeps. Guest code never runs while KernelMutex
// is held; it is not recursive.
#pragma once
#include "runtime/kernel/objects/host_sync.h"

extern kernel::HostMutex KernelMutex;
extern kernel::HostConditionVariable KernelCondition;

// Wakes every kernel waiter (notify-all on KernelCondition). Called after
// every change that can satisfy a wait: an event set, a semaphore or mutant
// released, a timer fired, a thread ended, an APC queued, an I/O completed.
void NotifyKernelWaiters();
