// The video imports that answer fixed values and fill the game's records.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "tests/support/guest_scratch.h"

namespace {
using testkit::CallImport;

// Reads guest words in host byte order, so tests can compare them with plain numbers.
std::vector<uint32_t> Words(uint32_t address, int count) {
  std::vector<uint32_t> w(count);
  for (int i = 0; i < count; ++i) w[i] = LoadBE32(GuestToHost(address + 4 * i));
  return w;
}

// One import by name and the r3 it must leave behind.
struct FixedAnswer {
  const char* name;
  uint64_t r3;
};
class FixedAnswers : public ::testing::TestWithParam<FixedAnswer> {};
TEST_P(FixedAnswers, SetR3) {
  PPCContext ctx = testkit::MakeGuestContext();
  // A starting value that no row expects, so an import that leaves r3 alone fails even where the
  // answer is 0.
  ctx.r3 = 0xDEAD;
  CallImport(GetParam().name, ctx);
  EXPECT_EQ(ctx.r3, GetParam().r3);
}
INSTANTIATE_TEST_SUITE_P(
    All, FixedAnswers,
    ::testing::Values(FixedAnswer{"VdQueryVideoFlags", 3}, FixedAnswer{"VdInitializeEngines", 1},
                      FixedAnswer{"VdShutdownEngines", 0}, FixedAnswer{"VdEnableDisableClockGating", 0},
                      FixedAnswer{"VdRetrainEDRAM", 0}, FixedAnswer{"VdRetrainEDRAMWorker", 0},
                      FixedAnswer{"VdIsHSIOTrainingSucceeded", 1}, FixedAnswer{"VdSetDisplayMode", 0},
                      FixedAnswer{"VdCallGraphicsNotificationRoutines", 0},
                      FixedAnswer{"VdSetSystemCommandBufferGpuIdentifierAddress", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Both names must write the same 48-byte record.
TEST(VideoImports, VideoModeRecords) {
  const std::vector<uint32_t> expected = {1280, 720, 0, 1, 1, 0x42700000, 1, 0x4A, 1, 0, 0, 0};
  for (const char* name : {"XGetVideoMode", "VdQueryVideoMode"}) {
    PPCContext ctx = testkit::MakeGuestContext();
    const uint32_t record = testkit::GuestScratch(48);
    ctx.r3 = record;
    CallImport(name, ctx);
    EXPECT_EQ(Words(record, 12), expected) << name;
    EXPECT_EQ(ctx.r3, record) << name;  // void on the console
  }
}

TEST(VideoImports, DisplayInformationAndGamma) {
  PPCContext ctx = testkit::MakeGuestContext();
  const uint32_t info = testkit::GuestScratch(96);
  // The CC fill tells bytes the import cleared from bytes it never touched.
  std::memset(GuestToHost(info), 0xCC, 96);
  ctx.r3 = info;
  CallImport("VdGetCurrentDisplayInformation", ctx);
  const uint8_t* p = GuestToHost(info);
  for (int offset : {0, 8, 16}) {
    EXPECT_EQ(LoadBE16(p + offset), 1280);
    EXPECT_EQ(LoadBE16(p + offset + 2), 720);
  }
  EXPECT_EQ(LoadBE32(p + 64), 0x140u);
  EXPECT_EQ(LoadBE32(p + 4), 0u);
  // Byte 84 starts the last word of the 88-byte record, so this and the check of byte 88 pin its
  // end from both sides.
  EXPECT_EQ(LoadBE32(p + 84), 0u);
  EXPECT_EQ(p[88], 0xCC);  // 88 bytes, no more
  const uint32_t word = testkit::GuestScratch(4), gamma = testkit::GuestScratch(4);
  ctx.r3 = word;
  ctx.r4 = gamma;
  CallImport("VdGetCurrentDisplayGamma", ctx);
  EXPECT_EQ(LoadBE32(GuestToHost(word)), 2u);
  EXPECT_EQ(LoadBE32(GuestToHost(gamma)), 0x400E38E4u);
}

TEST(VideoImports, SystemCommandBufferPersistDisplayAndScaler) {
  PPCContext ctx = testkit::MakeGuestContext();
  // The block is 148 bytes; the extra four are a guard word that must keep its CC fill.
  const uint32_t block = testkit::GuestScratch(152), word = testkit::GuestScratch(4);
  std::memset(GuestToHost(block), 0xCC, 152);
  ctx.r3 = block;
  ctx.r4 = word;
  CallImport("VdGetSystemCommandBuffer", ctx);
  EXPECT_EQ(LoadBE32(GuestToHost(block)), 0xBEEF0000u);
  // The last word inside the block is cleared, and the next one, at 148, is not.
  EXPECT_EQ(LoadBE32(GuestToHost(block + 144)), 0u);
  EXPECT_EQ(LoadBE32(GuestToHost(block + 148)), 0xCCCCCCCCu);
  EXPECT_EQ(LoadBE32(GuestToHost(word)), 0xBEEF0001u);

  // A nonzero start shows that the import really writes the 0.
  StoreBE32(GuestToHost(word), 7);
  ctx.r4 = word;
  CallImport("VdPersistDisplay", ctx);
  EXPECT_EQ(ctx.r3, 1u);
  EXPECT_EQ(LoadBE32(GuestToHost(word)), 0u);
  // A null word pointer must be skipped, with the same answer in r3.
  ctx.r4 = 0;
  CallImport("VdPersistDisplay", ctx);
  EXPECT_EQ(ctx.r3, 1u);

  // The scaler buffer's address is on the caller's stack.
  const uint32_t buffer = testkit::GuestScratch(4 * 116);
  // First a null buffer pointer: the answer is still 115 and nothing is written. The check of the
  // buffer below relies on fresh scratch memory reading as zero.
  StoreBE32(GuestToHost(static_cast<uint32_t>(ctx.r1) + 0x5C), 0);
  CallImport("VdInitializeScalerCommandBuffer", ctx);
  EXPECT_EQ(ctx.r3, 115u);
  EXPECT_EQ(LoadBE32(GuestToHost(buffer)), 0u);
  StoreBE32(GuestToHost(static_cast<uint32_t>(ctx.r1) + 0x5C), buffer);
  CallImport("VdInitializeScalerCommandBuffer", ctx);
  EXPECT_EQ(ctx.r3, 115u);
  // The buffer has 116 words, one more than the import fills, so the final 0 shows that it stops
  // after 115.
  EXPECT_EQ(Words(buffer, 116), [] {
    std::vector<uint32_t> w(115, 0x80000000u);
    w.push_back(0);
    return w;
  }());
}

// With a null fetch pointer the front buffer word is 0, yet the slot must still hold a complete
// packet of 64 words.
TEST(VideoImports, SwapWithoutFrontBuffer) {
  PPCContext ctx = testkit::MakeGuestContext();
  const uint32_t slot = testkit::GuestScratch(256);
  // Filled with CC so that the zero checks on words 3 to 63 prove the import cleared the slot.
  std::memset(GuestToHost(slot), 0xCC, 256);
  ctx.r3 = slot;
  ctx.r4 = 0;
  CallImport("VdSwap", ctx);
  EXPECT_EQ(ctx.r3, 0u);
  const std::vector<uint32_t> w = Words(slot, 64);
  EXPECT_EQ(w[0], 0xC03E1000u);
  EXPECT_EQ(w[1], 0x53574150u);
  EXPECT_EQ(w[2], 0u);
  for (int i = 3; i < 64; ++i) EXPECT_EQ(w[i], 0u) << i;
}

}  // namespace
