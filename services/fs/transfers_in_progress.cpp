/*
 * Counts running transfers in one process-wide atomic, which the wait polls every few
 * milliseconds.
 */
#include "services/fs/transfers_in_progress.h"

#include <windows.h>

#include <atomic>

namespace {
std::atomic<uint32_t> g_in_progress{0};
}  // namespace

void BeginFileTransfer() { g_in_progress.fetch_add(1, std::memory_order_acq_rel); }
void EndFileTransfer() { g_in_progress.fetch_sub(1, std::memory_order_acq_rel); }
uint32_t FileTransfersInProgress() { return g_in_progress.load(std::memory_order_acquire); }

bool WaitForFileTransfers(uint32_t timeout_ms) {
  const uint64_t start = GetTickCount64();
  while (FileTransfersInProgress() != 0) {
    // The count is tested before the clock, so a zero timeout still succeeds when idle.
    if (GetTickCount64() - start >= timeout_ms) return false;
    Sleep(5);
  }
  return true;
}
