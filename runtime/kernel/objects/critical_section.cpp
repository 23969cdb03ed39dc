#include "runtime/kernel/objects/critical_section.h"

#include <windows.h>

#include <atomic>
#include <cstring>

namespace {
constexpr int kSpinsBeforeWaiting = 64;
constexpr DWORD kWaitStepMs = 10;
constexpr int kSpinLockSpinsBeforeYield = 1024;

// Threads inside WaitOnAddress on some section's owner word. A release wakes
// only when there may be one: the waiter raises this before it reads the
// owner word, the releaser reads it after clearing the word (both sequentially
// consistent), so either the releaser sees the waiter or the waiter sees the
// free word (WaitOnAddress returns at once when the word already changed).
std::atomic<int32_t> g_waiters{0};

uint32_t* Word(uint8_t* p) { return reinterpret_cast<uint32_t*>(p); }

void AddBE(uint8_t* p, int32_t delta) {
  StoreBE32(p, static_cast<uint32_t>(static_cast<int32_t>(LoadBE32(p)) + delta));
}

void Entered(uint8_t* section) {
  StoreBE32(section + kSectionRecursion, 1);
  AddBE(section + kSectionLockCount, 1);
}

void Reentered(uint8_t* section) {
  AddBE(section + kSectionRecursion, 1);
  AddBE(section + kSectionLockCount, 1);
}

bool TakeOwner(uint32_t* owner, uint32_t self) {
  uint32_t expected = 0;
  return __atomic_compare_exchange_n(owner, &expected, self, false, __ATOMIC_ACQUIRE,
                                     __ATOMIC_RELAXED);
}
}  // namespace

void InitGuestCriticalSection(uint8_t* section, uint8_t spin_byte) {
  std::memset(section, 0, kSectionSize);
  section[0] = 1;
  section[1] = spin_byte;
  StoreBE32(section + kSectionLockCount, 0xFFFFFFFFu);
}

void EnterGuestCriticalSection(uint8_t* section, uint32_t self) {
  uint32_t* owner = Word(section + kSectionOwner);
  if (__atomic_load_n(owner, __ATOMIC_RELAXED) == self) return Reentered(section);
  for (int attempt = 0;; ++attempt) {
    if (TakeOwner(owner, self)) [[likely]]
      return Entered(section);
    if (attempt < kSpinsBeforeWaiting) {
      __builtin_ia32_pause();
    } else {
      g_waiters.fetch_add(1, std::memory_order_seq_cst);
      uint32_t seen = __atomic_load_n(owner, __ATOMIC_SEQ_CST);
      // Every waiter also wakes after 10 ms, so a lost wake only delays it.
      if (seen != 0) WaitOnAddress(owner, &seen, sizeof(seen), kWaitStepMs);
      g_waiters.fetch_sub(1, std::memory_order_relaxed);
    }
    if (__atomic_load_n(owner, __ATOMIC_RELAXED) == self) return Reentered(section);
  }
}

bool TryEnterGuestCriticalSection(uint8_t* section, uint32_t self) {
  uint32_t* owner = Word(section + kSectionOwner);
  if (__atomic_load_n(owner, __ATOMIC_RELAXED) == self) {
    Reentered(section);
    return true;
  }
  if (!TakeOwner(owner, self)) return false;
  Entered(section);
  return true;
}

void LeaveGuestCriticalSection(uint8_t* section) {
  AddBE(section + kSectionLockCount, -1);
  AddBE(section + kSectionRecursion, -1);
  if (LoadBE32(section + kSectionRecursion) != 0) return;
  uint32_t* owner = Word(section + kSectionOwner);
  __atomic_exchange_n(owner, 0u, __ATOMIC_SEQ_CST);
  if (g_waiters.load(std::memory_order_seq_cst) != 0) WakeByAddressSingle(owner);
}

void AcquireGuestSpinLock(uint8_t* word, uint32_t self) {
  uint32_t* lock = Word(word);
  for (int attempt = 1;; ++attempt) {
    if (TakeOwner(lock, self)) return;
    if (attempt % kSpinLockSpinsBeforeYield == 0) {
      SwitchToThread();  // the owner may be waiting for this processor
    } else {
      __builtin_ia32_pause();
    }
  }
}

void ReleaseGuestSpinLock(uint8_t* word) { __atomic_exchange_n(Word(word), 0u, __ATOMIC_RELEASE); }
