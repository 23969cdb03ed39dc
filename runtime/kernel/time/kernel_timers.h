// The console's timer objects: arming and cancelling, and the "timers" host
// thread that signals expired timers, queues their APCs and re-arms periodic
// ones. All timer state is guarded by KernelMutex.
#pragma once
#include <cstdint>
#include <vector>

#include "runtime/kernel/objects/kobject.h"

// The caller holds KernelMutex. Enters the timer in the timer list when it
// is not yet there, starts the "timers" thread on the first call and wakes it.
void ArmTimer(kernel::KTimer* timer);

// One pass of the "timers" thread over a list of timers at time now_ns
// (KernelMutex held): fires every armed timer that is due - signal, APC with
// the system time file_time, re-arm by one period or disarm - and answers
// the earliest due time of the timers still armed (INT64_MAX when none). A
// periodic timer that fell behind fires once per elapsed period.
int64_t FireDueTimers(std::vector<kernel::KTimer*>& timers, int64_t now_ns, uint64_t file_time);

// Whether the "timers" thread has been started.
bool TimerThreadStarted();
