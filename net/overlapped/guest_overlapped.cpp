/*
 * Reads and writes the big-endian records that a guest passes to overlapped socket calls. A buffer
 * list is checked and copied to host order before use. A record goes from pending to its final
 * status, and the event named in it is cleared when a receive is queued and set on completion.
 */
#include "net/overlapped/guest_overlapped.h"

#include "runtime/kernel/objects/host_events.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"

namespace overlapped {
namespace {
constexpr uint32_t kStatus = 0;
constexpr uint32_t kBytes = 4;
constexpr uint32_t kEvent = 16;

bool RecordOk(uint32_t record) { return GuestBlockOk(record, kOverlappedSize); }
}  // namespace

bool ReadBufferList(uint32_t array, uint32_t count, std::vector<GuestBuffer>* buffers) {
  buffers->clear();
  if (count == 0) return true;
  GuestRecordCheck check;
  // The size is computed in 64 bits: 0x20000000 entries of 8 bytes would wrap to 0 in 32 bits and
  // pass as an empty block.
  if (!check.Ok(array, uint64_t{count} * kWsaBufSize)) return false;
  buffers->reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* entry = GuestToHost(array + i * kWsaBufSize);
    const GuestBuffer b{LoadBE32(entry), LoadBE32(entry + 4)};
    // An empty buffer passes whatever its address. After a failure the vector may hold the entries
    // before the bad one.
    if (b.length != 0 && !check.Ok(b.address, b.length)) return false;
    buffers->push_back(b);
  }
  return true;
}

uint64_t TotalLength(const std::vector<GuestBuffer>& buffers) {
  uint64_t total = 0;
  for (const GuestBuffer& b : buffers) total += b.length;
  return total;
}

void CompleteRecord(uint32_t record, uint32_t status, uint32_t bytes) {
  if (!RecordOk(record)) return;
  uint8_t* p = GuestToHost(record);
  // The byte count goes in before the status, because a polling thread reads it once the status is
  // no longer pending. The event comes last, so that a woken thread finds both words filled.
  StoreBE32(p + kBytes, bytes);
  StoreBE32(p + kStatus, status);
  const uint32_t event = LoadBE32(p + kEvent);
  if (event != 0) SetEventByHandle(event, true);
}

void MarkPending(uint32_t record) {
  if (RecordOk(record)) StoreBE32(GuestToHost(record) + kStatus, kStatusPending);
}

void ResetRecordEvent(uint32_t record) {
  if (!RecordOk(record)) return;
  const uint32_t event = LoadBE32(GuestToHost(record) + kEvent);
  if (event != 0) SetEventByHandle(event, false);
}

// Read afresh each time: the poll thread completes records while a guest
// thread polls them.
uint32_t RecordStatus(uint32_t record) {
  // Volatile keeps the compiler from reusing bytes loaded on an earlier turn of a caller's loop.
  const volatile uint8_t* p = GuestToHost(record) + kStatus;
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

uint32_t RecordBytes(uint32_t record) { return LoadBE32(GuestToHost(record) + kBytes); }

}  // namespace overlapped
