/*
 * Finishes an overlapped operation by filling the guest's record and then signalling its event.
 * The order of the stores matters, because another guest thread may be watching the record.
 */
#include "runtime/kernel/objects/overlapped.h"

#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/kernel/objects/handle_table.h"
#include "runtime/log/log.h"

namespace {
constexpr uint32_t kInternalLow = 0, kInternalHigh = 4, kEvent = 12, kCompletionRoutine = 16,
                   kExtendedError = 24, kRecordSize = 28;
}  // namespace

uint32_t CompleteOverlapped(uint32_t overlapped, uint32_t result, uint32_t length,
                            uint32_t extended_error) {
  // Without a usable record the caller gets the result directly, and no guest memory is written.
  if (overlapped == 0) return result;
  if (!GuestRangeValid(overlapped, kRecordSize)) return result;
  uint8_t* record = GuestToHost(overlapped);
  StoreBE32(record + kInternalHigh, length);
  StoreBE32(record + kExtendedError, extended_error != 0xFFFFFFFF ? extended_error : result);
  // The guest may poll InternalLow: it is written last.
  __atomic_store_n(reinterpret_cast<uint32_t*>(record + kInternalLow), ByteSwap32(result),
                   __ATOMIC_RELEASE);
  if (const uint32_t routine = LoadBE32(record + kCompletionRoutine)) {
    Log("xam: overlapped completion routine %08X not called", routine);
  }
  // Set after the result is stored, so a thread woken by the event finds a finished record.
  if (const uint32_t event = LoadBE32(record + kEvent)) SetEventState(ObjectFromHandle(event), true);
  return kErrorIoPending;
}
