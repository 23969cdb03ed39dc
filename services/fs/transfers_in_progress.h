// The number of guest file transfers (reads and writes) running now. The
// file transfers bracket each transfer with Begin/End (or a scope); ending
// the process early waits a bounded time for the count to reach 0, so a
// save being written is not cut off in the middle of a write.
#pragma once
#include <cstdint>

void BeginFileTransfer();
void EndFileTransfer();
uint32_t FileTransfersInProgress();

// Waits until no transfer is in progress or timeout_ms has passed; true
// when none is in progress.
bool WaitForFileTransfers(uint32_t timeout_ms);

class FileTransferScope {
 public:
  FileTransferScope() { BeginFileTransfer(); }
  ~FileTransferScope() { EndFileTransfer(); }
  FileTransferScope(const FileTransferScope&) = delete;
  FileTransferScope& operator=(const FileTransferScope&) = delete;
};
