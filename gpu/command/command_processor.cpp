/*
 * Sets the log flag on construction, restores start values for tests, and mirrors the ring read
 * pointer into guest memory.
 */
#include "gpu/command/command_processor.h"

#include <cstdlib>

#include "gpu/command/gpu_register_file.h"

CommandProcessor::CommandProcessor() {
  pm4_log = std::getenv("VOSK_PM4LOG") != nullptr;
}

namespace {
// Read at process start, as the flag is documented to be.
const bool g_pm4_log_read = (TheCommandProcessor(), true);
}  // namespace

void ResetCommandProcessorForTests() {
  CommandProcessor& cp = TheCommandProcessor();
  cp.frame_counter = 0;
  cp.constant_changes[0] = 0;
  cp.constant_changes[1] = 0;
  cp.bin_mask = ~0ull;
  cp.bin_select = ~0ull;
  // Reported addresses have their low two bits cleared, so all ones equals none of them and the
  // next one is logged.
  cp.last_unmapped = 0xFFFFFFFFu;
  for (bool& f : cp.first_seen) f = false;
  cp.bad_header_count = 0;
  cp.pm4_log_lines = 0;
}

void PublishReadPointer(uint32_t read_pointer) {
  GpuRegisterFile::Store(kRegRingReadPointer, read_pointer);
  const uint32_t writeback = TheCommandProcessor().writeback_address.load(std::memory_order_acquire);
  if (writeback == 0) return;
  // An aligned word is stored atomically, so a polling thread cannot see half a value.
  if ((writeback & 3) == 0) {
    __atomic_store_n(reinterpret_cast<uint32_t*>(GuestToHost(writeback)), ByteSwap32(read_pointer),
                     __ATOMIC_RELEASE);
  } else {
    StoreBE32(GuestToHost(writeback), read_pointer);
  }
}
