// Guest critical sections and spin locks: guest memory only, no kernel
// object and no host lock. The owner word holds the owner's KTHREAD word
// exactly as its PCR stores it (+0x100), so it is compared and stored
// without byte swapping; the counts are big-endian and only the owner
// touches them.
#pragma once
#include <cstdint>

#include "runtime/memory/guest_bytes.h"

// Offsets in a guest RTL_CRITICAL_SECTION (28 bytes).
constexpr uint32_t kSectionSize = 28;
constexpr uint32_t kSectionLockCount = 16;
constexpr uint32_t kSectionRecursion = 20;
constexpr uint32_t kSectionOwner = 24;

// The calling thread's KTHREAD word from its PCR (r13), as stored.
inline uint32_t GuestSelfWord(const uint8_t* base, uint64_t r13) {
  uint32_t word;
  __builtin_memcpy(&word, base + static_cast<uint32_t>(r13) + 0x100, 4);
  return word;
}

void InitGuestCriticalSection(uint8_t* section, uint8_t spin_byte);
void EnterGuestCriticalSection(uint8_t* section, uint32_t self);
bool TryEnterGuestCriticalSection(uint8_t* section, uint32_t self);
void LeaveGuestCriticalSection(uint8_t* section);

// Spins with a pause hint, yielding the processor after each bounded run of
// attempts, until the word goes from 0 to self.
void AcquireGuestSpinLock(uint8_t* word, uint32_t self);
void ReleaseGuestSpinLock(uint8_t* word);
