// The guest records of overlapped socket calls: the scatter/gather buffer
// list (length u32 BE, address u32 BE, 8 bytes each) and the overlapped
// record as the network library uses it (status +0, bytes transferred +4,
// event handle +16; the words at +8 and +12 aren't used).
#pragma once
#include <cstdint>
#include <vector>

#include "net/guest_net_memory.h"

namespace overlapped {

constexpr uint32_t kWsaBufSize = 8;
constexpr uint32_t kOverlappedSize = 20;
constexpr uint32_t kStatusPending = 0x103;
constexpr int kWsaIoIncomplete = 996;
constexpr int kWsaIoPending = 997;
constexpr int kWsaOperationAborted = 995;
constexpr int kWsaEwouldblock = 10035;
constexpr int kWsaEconnreset = 10054;
constexpr int kWsaEnobufs = 10055;

struct GuestBuffer {
  uint32_t length;
  uint32_t address;
};

// The list of `count` buffers at `array`, each checked to lie in committed
// memory; false (nothing read) for a bad array or buffer.
bool ReadBufferList(uint32_t array, uint32_t count, std::vector<GuestBuffer>* buffers);
uint64_t TotalLength(const std::vector<GuestBuffer>& buffers);

// Writes status and bytes transferred into a record (0: none; a record no
// longer in committed memory is left alone) and sets its event.
void CompleteRecord(uint32_t record, uint32_t status, uint32_t bytes);
void MarkPending(uint32_t record);
// Clears the record's event (the receive is queued).
void ResetRecordEvent(uint32_t record);
uint32_t RecordStatus(uint32_t record);
uint32_t RecordBytes(uint32_t record);

}  // namespace overlapped
