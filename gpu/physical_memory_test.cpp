/*
 * Checks both ways of turning a physical range into a host pointer, on a real heap block and on a
 * plain buffer, with empty, wrapping, freed and overrunning ranges.
 */
#include "gpu/physical_memory.h"

#include <gtest/gtest.h>

#include "runtime/memory/physical_memory.h"
#include "runtime/startup_steps.h"

namespace {

TEST(GuestPhysicalMemory, MapsAllocatedPhysicalBlocksOnly) {
  ASSERT_TRUE(ReserveGuestMemory());
  const uint32_t guest = PhysicalHeapAlloc(0x3000, 0x1000, 4);
  ASSERT_NE(guest, 0u);
  const uint32_t physical = PhysicalAddressOf(guest);
  GuestPhysicalMemory memory;
  uint8_t* p = memory.Map(physical, 0x3000);
  ASSERT_EQ(p, GuestToHost(guest));
  p[0x2FFF] = 0x5A;  // the whole range is writable
  EXPECT_EQ(memory.Map(physical + 0x2FFF, 1)[0], 0x5A);
  EXPECT_EQ(memory.Map(physical, 0), nullptr);
  EXPECT_EQ(memory.Map(0xFFFFFFF0u, 0x100), nullptr);  // wraps past 4 GB
  FreePhysicalMemory(guest);
  // The same range that mapped above must be refused once its block is freed.
  EXPECT_EQ(memory.Map(physical, 0x3000), nullptr);
}

TEST(BufferPhysicalMemory, MapsInsideTheBufferOnly) {
  BufferPhysicalMemory memory(0x1000, 0x100);
  EXPECT_EQ(memory.Map(0x1000, 0x100), memory.bytes().data());
  EXPECT_EQ(memory.Map(0x1080, 0x80), memory.bytes().data() + 0x80);
  // One byte too many: offset 0x80 plus 0x81 is 0x101, past the 0x100 bytes.
  EXPECT_EQ(memory.Map(0x1080, 0x81), nullptr);
  EXPECT_EQ(memory.Map(0xFFF, 2), nullptr);
}

}  // namespace
