// A small exclusive lock over a Windows slim reader/writer lock. It meets the
// standard Lockable requirements, so std::lock_guard and std::unique_lock work
// with it; it is faster than std::mutex, which goes through winpthreads.
#pragma once
#include <windows.h>

class SrwMutex {
 public:
  SrwMutex() = default;
  SrwMutex(const SrwMutex&) = delete;
  SrwMutex& operator=(const SrwMutex&) = delete;

  void lock() { AcquireSRWLockExclusive(&lock_); }
  bool try_lock() { return TryAcquireSRWLockExclusive(&lock_) != 0; }
  void unlock() { ReleaseSRWLockExclusive(&lock_); }

 private:
  SRWLOCK lock_ = SRWLOCK_INIT;
};
