/*
 * Checks the fetching of indices from a small guest memory, the word range computed for them, and
 * the expansion into triangle lists. Packets are built by one helper, and the expected values are
 * written out by hand for each endian mode, index width and starting half.
 */
#include "gpu/draw/index_fetch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kBase = 0x00100000;

// The primitive type is a filler: fetching doesn't look at it.
DrawPacket Indexed(uint32_t count, uint32_t base, bool wide, uint32_t endian) {
  DrawPacket p;
  p.primitive_type = 4;
  p.index_count = count;
  p.source_select = 0;
  p.index_base = base;
  p.index_32bit = wide;
  p.index_endian = endian;
  return p;
}

TEST(IndexFetch, AutoIndicesCountUp) {
  BufferPhysicalMemory memory(kBase, 16);
  DrawPacket p;
  p.source_select = 2;
  p.index_count = 4;
  std::vector<uint32_t> out;
  ASSERT_TRUE(FetchIndices(p, memory, &out));
  EXPECT_EQ(out, (std::vector<uint32_t>{0, 1, 2, 3}));
}

TEST(IndexFetch, ThirtyTwoBitIndicesInEachEndianMode) {
  BufferPhysicalMemory memory(kBase, 64);
  const uint8_t bytes[8] = {0x00, 0x01, 0x02, 0x03, 0x10, 0x11, 0x12, 0x13};
  std::copy(bytes, bytes + 8, memory.at(kBase));
  // Both words are stored bytes read under each mode: 00 01 02 03 loads as 0x03020100 on a
  // little-endian host, and mode 2 reverses it to 0x00010203.
  const uint32_t expected[4][2] = {{0x03020100, 0x13121110},   // as stored on the host
                                   {0x02030001, 0x12131011},   // bytes swapped in halves
                                   {0x00010203, 0x10111213},   // big-endian words
                                   {0x01000302, 0x11101312}};  // halves swapped
  for (uint32_t mode = 0; mode < 4; ++mode) {
    std::vector<uint32_t> out;
    ASSERT_TRUE(FetchIndices(Indexed(2, kBase, true, mode), memory, &out));
    EXPECT_EQ(out, (std::vector<uint32_t>{expected[mode][0], expected[mode][1]})) << mode;
  }
}

// 16-bit indices from an address with bit 1 set begin in the upper half of
// their word (modes 0, 2 and 3 read whole words, mode 1 big-endian halves).
TEST(IndexFetch, SixteenBitIndicesStartAtTheHalfTheAddressNames) {
  BufferPhysicalMemory memory(kBase, 64);
  // The words as each mode's swap leaves them: the low half is the even
  // position, the high half the odd one.
  const uint32_t words[2] = {0xAAAA0001u, 0x00030002u};
  for (uint32_t mode : {0u, 2u, 3u}) {
    for (int w = 0; w < 2; ++w) {
      // Each swap is its own inverse, so storing the swapped word makes the fetch see words[w]
      // again.
      uint32_t raw = words[w];
      if (mode == 2) raw = __builtin_bswap32(raw);
      if (mode == 3) raw = raw >> 16 | raw << 16;
      std::memcpy(memory.at(kBase + 4 * w), &raw, 4);
    }
    std::vector<uint32_t> out;
    // Starts at position 1, the high half of the first word, and runs on into both halves of the
    // second.
    ASSERT_TRUE(FetchIndices(Indexed(3, kBase | 2, false, mode), memory, &out)) << mode;
    EXPECT_EQ(out, (std::vector<uint32_t>{0xAAAA, 0x0002, 0x0003})) << mode;
    ASSERT_TRUE(FetchIndices(Indexed(3, kBase, false, mode), memory, &out)) << mode;
    EXPECT_EQ(out, (std::vector<uint32_t>{0x0001, 0xAAAA, 0x0002})) << mode;
  }
  // Stores the halves as bytes 01 and i, big-endian 0x100 + i; a start at the second half
  // therefore skips 0x100.
  for (uint32_t i = 0; i < 4; ++i) {
    memory.at(kBase + 2 * i)[0] = 0x01;
    memory.at(kBase + 2 * i)[1] = static_cast<uint8_t>(i);
  }
  std::vector<uint32_t> out;
  ASSERT_TRUE(FetchIndices(Indexed(3, kBase | 2, false, 1), memory, &out));
  EXPECT_EQ(out, (std::vector<uint32_t>{0x101, 0x102, 0x103}));
}

TEST(IndexFetch, TheWholeRangeMustMap) {
  BufferPhysicalMemory memory(kBase, 16);  // four words
  std::vector<uint32_t> out;
  // Four 32-bit indices fill the 16 mapped bytes exactly; a fifth needs 20.
  EXPECT_TRUE(FetchIndices(Indexed(4, kBase, true, 2), memory, &out));
  EXPECT_FALSE(FetchIndices(Indexed(5, kBase, true, 2), memory, &out)) << "last index past the mapping";
  EXPECT_TRUE(FetchIndices(Indexed(8, kBase, false, 2), memory, &out));
  // Eight halves from an upper half touch (1 + 8 + 1) / 2 = 5 words, one more than is mapped.
  EXPECT_FALSE(FetchIndices(Indexed(8, kBase | 2, false, 2), memory, &out)) << "the half start adds a word";
  EXPECT_FALSE(FetchIndices(Indexed(1, kBase - 4, true, 2), memory, &out)) << "unmapped start";
  // Both low bits of the base are cleared, as the range starts on a word.
  EXPECT_EQ(IndexWords(Indexed(3, kBase | 3, false, 0)).first, kBase);
  EXPECT_EQ(IndexWords(Indexed(3, kBase | 2, false, 0)).bytes, 8u);
}

TEST(IndexFetch, OtherSourcesAreRefused) {
  BufferPhysicalMemory memory(kBase, 16);
  std::vector<uint32_t> out;
  for (uint32_t source : {1u, 3u}) {
    // The memory behind these packets is mapped, so the source select alone causes the refusal.
    DrawPacket p = Indexed(2, kBase, true, 0);
    p.source_select = source;
    EXPECT_FALSE(FetchIndices(p, memory, &out)) << source;
  }
}

TEST(IndexExpand, FansAndQuadsBecomeTriangleLists) {
  std::vector<uint32_t> fan = {10, 11, 12, 13, 14};
  ExpandIndices(5, &fan);
  EXPECT_EQ(fan, (std::vector<uint32_t>{10, 11, 12, 10, 12, 13, 10, 13, 14}));
  std::vector<uint32_t> quads = {0, 1, 2, 3, 4, 5};  // one quad and a partial one
  ExpandIndices(13, &quads);
  EXPECT_EQ(quads, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
  // Two indices make no triangle, so the list ends up empty.
  std::vector<uint32_t> short_fan = {1, 2};
  ExpandIndices(5, &short_fan);
  EXPECT_TRUE(short_fan.empty());
  // The top bit is set to show an unsigned comparison; as a signed value this index would be the
  // smallest.
  EXPECT_EQ(LargestIndex({3, 0x80000000u, 7}), 0x80000000u);
  EXPECT_EQ(LargestIndex({}), 0u);
}

}  // namespace
