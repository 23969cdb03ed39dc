// Diagnostics that could repeat for every draw: logged the first time their
// 64-bit key is seen in the run, silent afterwards.
#pragma once
#include <windows.h>

#include <cstdint>
#include <unordered_set>

// A set of 64-bit keys under its own lock; Insert answers true the first
// time a key is seen.
class OnceSet {
 public:
  bool Insert(uint64_t key) {
    AcquireSRWLockExclusive(&lock_);
    const bool inserted = keys_.insert(key).second;
    ReleaseSRWLockExclusive(&lock_);
    return inserted;
  }

 private:
  SRWLOCK lock_ = SRWLOCK_INIT;
  std::unordered_set<uint64_t> keys_;
};

// Logs format with one u32 value the first time key is seen (one set for the
// whole run). Answers whether it logged.
bool LogOncePerKey(uint64_t key, const char* format, uint32_t value);
