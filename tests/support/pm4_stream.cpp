/*
 * Hands command processor tests blocks of guest physical memory to fill with big-endian words, and
 * puts the GPU side back to a known state. Allocating a block and FreshGpuState both reserve guest
 * memory first if it has no base yet. The caller owns each block until it passes it to
 * FreePhysical.
 */
#include "tests/support/pm4_stream.h"

#include <cstring>
#include <stdexcept>

#include "gpu/command/command_processor.h"
#include "gpu/command/gpu_register_file.h"
#include "gpu/video/renderer_calls_standin.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/memory/physical_memory.h"
#include "runtime/startup_steps.h"

namespace pm4test {

PhysicalBlock AllocPhysical(uint32_t size) {
  if (!GuestBase() && !ReserveGuestMemory()) throw std::runtime_error("no guest memory");
  const uint32_t guest = PhysicalHeapAlloc(size, 0, 0);
  if (guest == 0) throw std::runtime_error("no physical memory");
  return {guest, PhysicalAddressOf(guest), size};
}

void FreePhysical(const PhysicalBlock& block) { FreePhysicalMemory(block.guest); }

void Put(const PhysicalBlock& block, const std::vector<uint32_t>& words, uint32_t word_offset) {
  for (size_t i = 0; i < words.size(); ++i) {
    // The offset counts words, not bytes: word_offset 3 starts 12 bytes into the block.
    StoreBE32(GuestToHost(block.guest + 4 * (word_offset + static_cast<uint32_t>(i))), words[i]);
  }
}

void FreshGpuState() {
  if (!GuestBase() && !ReserveGuestMemory()) throw std::runtime_error("no guest memory");
  InitGpuRegisters();
  std::memset(GpuRegisterFile::Words(), 0, 4 * kGpuRegisterCount);
  // Seeds the registers again, as the memset has just zeroed the start values too.
  InitGpuRegisters();
  ResetCommandProcessorForTests();
  ClearRecordedRendererCalls();
}

}  // namespace pm4test
