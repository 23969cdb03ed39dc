// Guest file reads and writes (NtReadFile, NtWriteFile and their page-list
// forms). Every transfer runs synchronously on the calling thread at the
// offset it asks for and completes the way the console does: status block,
// event, APC; STATUS_PENDING is never answered.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TransferSegment {
  uint32_t address;
  uint32_t length;
};

constexpr uint64_t kOffsetEndOfFile = 0xFFFFFFFFFFFFFFFFull;
constexpr uint64_t kOffsetCurrent = 0xFFFFFFFFFFFFFFFEull;
constexpr uint32_t kPageListPageSize = 4096;

uint32_t TransferFile(bool write, uint32_t file_handle, uint32_t event_handle, uint32_t apc_routine,
                      uint32_t apc_context, uint32_t status_block,
                      const std::vector<TransferSegment>& segments, uint32_t total_length,
                      uint32_t offset_address);

// Sets the event (when it names one) and queues the APC to the calling guest
// thread (when there is one).
void FinishIo(uint32_t event_handle, uint32_t apc_routine, uint32_t apc_context,
              uint32_t status_block);

// VOSK_READDELAY: "<substring>:<ms>", split at the last colon.
struct ReadDelayRule {
  std::string substring;
  uint32_t milliseconds = 0;
};
ReadDelayRule ParseReadDelay(const char* value);

// The segments of a page list (8-byte elements, the page address in the low
// word); false when the list lies outside guest memory.
bool PageListSegments(uint32_t list_address, uint32_t total_length,
                      std::vector<TransferSegment>& out);
