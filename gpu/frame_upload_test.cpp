/*
 * Checks upload allocation for rounding, the exact size limit, the once-per-frame message and a
 * missing mapping, then the byte orders of the GPU endian swaps. Tests set the used count directly
 * to get near the limit without filling the buffer.
 */
#include "gpu/frame_upload.h"

#include <gtest/gtest.h>

#include <memory>

#include "gpu/gpu_endian.h"
#include "tests/support/log_capture.h"

namespace {

// A buffer standing for the mapped upload buffer; its pages are touched
// only where a test writes.
struct UploadBuffer {
  // Plain new[] leaves the bytes uninitialized; std::make_unique would write zeros over all 256
  // MiB.
  std::unique_ptr<uint8_t[]> bytes{new uint8_t[kUploadBufferBytes]};
  UploadArena arena;
  UploadBuffer() { arena.mapped = bytes.get(); }
};

TEST(AllocUpload, RoundsTheOffsetUpToTheAlignment) {
  UploadBuffer buffer;
  UploadAllocation a = AllocUpload(buffer.arena, 10, 1);
  EXPECT_EQ(a.offset, 0u);
  EXPECT_EQ(a.address, buffer.bytes.get());
  // The first allocation leaves used at 10, which rounds up to 256 here; used is then 512, which
  // already fits the next alignment.
  UploadAllocation b = AllocUpload(buffer.arena, 256, 256);
  EXPECT_EQ(b.offset, 256u);
  EXPECT_EQ(b.address, buffer.bytes.get() + 256);
  UploadAllocation c = AllocUpload(buffer.arena, 1, 512);
  EXPECT_EQ(c.offset, 512u);
  EXPECT_EQ(buffer.arena.used, 513u);
}

TEST(AllocUpload, AcceptsAnEndExactlyAtTheLimitAndRefusesOneBytePast) {
  UploadBuffer buffer;
  testkit::LogCapture log;
  buffer.arena.used = kUploadBufferBytes - 4096;
  UploadAllocation last = AllocUpload(buffer.arena, 4096, 256);
  ASSERT_NE(last.address, nullptr);
  EXPECT_EQ(last.offset, kUploadBufferBytes - 4096);
  EXPECT_EQ(buffer.arena.used, kUploadBufferBytes);

  // The accepted allocation moved used to the limit, so it is set back to test an end one byte
  // past it.
  buffer.arena.used = kUploadBufferBytes - 4096;
  UploadAllocation past = AllocUpload(buffer.arena, 4097, 256);
  EXPECT_EQ(past.address, nullptr);
  EXPECT_EQ(past.offset, 0u);
  EXPECT_EQ(buffer.arena.used, kUploadBufferBytes - 4096);  // unchanged
  EXPECT_EQ(log.Count("host render: upload buffer full this frame"), 1u);
}

TEST(AllocUpload, AlignmentPaddingCanBeWhatDoesNotFit) {
  UploadBuffer buffer;
  buffer.arena.used = kUploadBufferBytes - 300;
  // 200 bytes would fit in the 300 left, but 512-byte alignment moves the offset to the limit
  // itself. The refusal leaves used unchanged, so the next call with alignment 4 fits.
  EXPECT_EQ(AllocUpload(buffer.arena, 200, 512).address, nullptr);  // rounds to the end
  EXPECT_NE(AllocUpload(buffer.arena, 200, 4).address, nullptr);
}

TEST(AllocUpload, FullMessageOncePerFrameAndSpaceBackAfterReset) {
  UploadBuffer buffer;
  testkit::LogCapture log;
  buffer.arena.used = kUploadBufferBytes;
  EXPECT_EQ(AllocUpload(buffer.arena, 1, 1).address, nullptr);
  EXPECT_EQ(AllocUpload(buffer.arena, 1, 1).address, nullptr);
  EXPECT_EQ(log.Count("upload buffer full this frame"), 1u);
  buffer.arena.Reset();  // the next frame wraps to the start
  UploadAllocation again = AllocUpload(buffer.arena, 64, 64);
  EXPECT_EQ(again.offset, 0u);
  EXPECT_NE(again.address, nullptr);
  buffer.arena.used = kUploadBufferBytes;
  EXPECT_EQ(AllocUpload(buffer.arena, 1, 1).address, nullptr);
  EXPECT_EQ(log.Count("upload buffer full this frame"), 2u);
}

TEST(AllocUpload, UnmappedBufferGivesNothing) {
  UploadArena arena;
  EXPECT_EQ(AllocUpload(arena, 16, 16).address, nullptr);
}

struct SwapCase {
  uint32_t mode;
  uint32_t expected;
};
class GpuEndianSwapModes : public testing::TestWithParam<SwapCase> {};

TEST_P(GpuEndianSwapModes, ReordersTheBytesOfAWord) {
  const SwapCase c = GetParam();
  EXPECT_EQ(GpuEndianSwap(0xA1B2C3D4u, c.mode), c.expected);
  EXPECT_EQ(GpuEndianSwap(0xA1B2C3D4u, c.mode | 4), c.expected);  // only the low 2 bits count
  // Each half of the pair is swapped by itself and the halves keep their places.
  const uint64_t pair = GpuEndianSwapPair(0x11223344A1B2C3D4ull, c.mode);
  EXPECT_EQ(static_cast<uint32_t>(pair), c.expected);
  EXPECT_EQ(static_cast<uint32_t>(pair >> 32), GpuEndianSwap(0x11223344u, c.mode));
}

// Mode 0 keeps the order, 1 swaps the bytes in each 16-bit half, 2 reverses all four, and 3 swaps
// the halves.
INSTANTIATE_TEST_SUITE_P(All, GpuEndianSwapModes,
                         testing::Values(SwapCase{0, 0xA1B2C3D4u}, SwapCase{1, 0xB2A1D4C3u},
                                         SwapCase{2, 0xD4C3B2A1u}, SwapCase{3, 0xC3D4A1B2u}));

}  // namespace
