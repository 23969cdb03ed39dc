// The one kernel wait: every blocking kernel import of the game ends here.
#pragma once
#include <cstdint>

#include "runtime/kernel/objects/kobject.h"
#include "runtime/binding/ppc_context.h"

constexpr uint32_t kWaitUserApc = 0xC0;
constexpr uint32_t kWaitTimeout = 0x102;
constexpr int64_t kNoDeadline = INT64_MAX;

// A guest timeout value (100 ns units: negative = relative interval, positive
// = absolute FILETIME, zero = now) as a deadline on the NowNs clock.
// Saturates: a huge interval or a far-away time is a deadline at (or near)
// the end of time, never a wrapped value in the past.
int64_t DeadlineFromGuestTimeout(int64_t timeout, int64_t now_ns, uint64_t now_file_time);

// The deadline of a guest timeout passed by address; address 0 is infinite
// (deadline 0).
int64_t GuestTimeoutToDeadline(uint32_t guest_timeout_address, bool* infinite);

// Waits until one (wait_all false) or all of the objects are signalled, the
// timeout passes, or - when alertable - the calling guest thread has APCs
// queued, which it then runs. Answers the index of the object that satisfied
// a wait-any (0 for wait-all), 0xC0 after running APCs, 0x102 on timeout, and
// 0xC0000024 when an object is a record that can't be waited on. count 0 is
// a pure delay. ctx is the calling thread's context (used to run APCs).
uint32_t WaitForObjects(PPCContext& ctx, kernel::KObject* const* objects, int32_t count,
                        bool wait_all, bool alertable, uint32_t guest_timeout_address);

// The same with a deadline already computed (infinite: no time limit).
uint32_t WaitForObjectsUntil(PPCContext& ctx, kernel::KObject* const* objects, int32_t count,
                             bool wait_all, bool alertable, bool infinite, int64_t deadline);
