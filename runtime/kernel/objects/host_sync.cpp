/*
 * Forwards each lock and condition call to the Win32 function that works in place on the class's
 * pointer-sized member. A wait needs the mutex held exclusively through its unique_lock; the sleep
 * releases it and takes it back before returning, on a time-out as well.
 */
#include "runtime/kernel/objects/host_sync.h"

#include <windows.h>

namespace kernel {
namespace {
// The casts below treat a void* member as the Win32 type, so a larger type would be written past
// the member.
static_assert(sizeof(SRWLOCK) == sizeof(void*));
static_assert(sizeof(CONDITION_VARIABLE) == sizeof(void*));

SRWLOCK* Srw(void* p) { return static_cast<SRWLOCK*>(p); }
CONDITION_VARIABLE* Cv(void* p) { return static_cast<CONDITION_VARIABLE*>(p); }
}  // namespace

void HostMutex::lock() { AcquireSRWLockExclusive(Srw(&lock_)); }
bool HostMutex::try_lock() { return TryAcquireSRWLockExclusive(Srw(&lock_)) != 0; }
void HostMutex::unlock() { ReleaseSRWLockExclusive(Srw(&lock_)); }
void HostMutex::lock_shared() { AcquireSRWLockShared(Srw(&lock_)); }
bool HostMutex::try_lock_shared() { return TryAcquireSRWLockShared(Srw(&lock_)) != 0; }
void HostMutex::unlock_shared() { ReleaseSRWLockShared(Srw(&lock_)); }

void HostConditionVariable::notify_one() { WakeConditionVariable(Cv(&cv_)); }
void HostConditionVariable::notify_all() { WakeAllConditionVariable(Cv(&cv_)); }

void HostConditionVariable::wait(std::unique_lock<HostMutex>& lock) {
  SleepConditionVariableSRW(Cv(&cv_), Srw(lock.mutex()->native_handle()), INFINITE, 0);
}

std::cv_status HostConditionVariable::wait_for_ns(std::unique_lock<HostMutex>& lock, int64_t ns) {
  if (ns <= 0) return std::cv_status::timeout;
  // Whole milliseconds, rounded up; INFINITE (0xFFFFFFFF) is never passed.
  const int64_t ms64 = ns / 1000000 + (ns % 1000000 != 0 ? 1 : 0);
  // 1,500,000 ns becomes 1 + 1 = 2 ms; waits of about 49.7 days or more are capped here.
  const DWORD ms = ms64 >= 0xFFFFFFFE ? 0xFFFFFFFEu : static_cast<DWORD>(ms64);
  if (SleepConditionVariableSRW(Cv(&cv_), Srw(lock.mutex()->native_handle()), ms, 0)) {
    return std::cv_status::no_timeout;
  }
  return std::cv_status::timeout;
}

}  // namespace kernel
