// Game B's build reads its own mixer's counters for the XMA report.
#include <gtest/gtest.h>

#include "audio/xma_decoding/xma_report.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "tests/support/guest_scratch.h"
#include "tests/support/log_capture.h"

namespace {

TEST(XmaMixerCounters, GameBsAddresses) {
  testkit::GuestScratch(16);
  // Slept, given up, after (ms), errors.
  const uint32_t counters[4] = {0x83C448CC, 0x83C448C4, 0x83BA06F0, 0x83C448C8};
  for (uint32_t address : counters) ASSERT_TRUE(CommitGuestMemory(address & ~0xFFFu, 0x1000));
  for (uint32_t k = 0; k < 4; ++k) StoreBE32(GuestToHost(counters[k]), 100 + k);
  testkit::LogCapture log;
  xma::ReportXmaStatistics({});
  EXPECT_EQ(log.Count("its mixer has slept 100 times for samples and given up 101 times (after 102 "
                      "ms), 103 errors"),
            1u)
      << log.Text();
}

}  // namespace
