// Bit-packed row fields: the first bit of a field is the most significant
// bit of its byte; writes leave every other bit alone.
#include "mods/tdb/row_bits.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Picks one bit straight from its byte, without the multi-byte assembly of the code under test, so
// the two can't share a mistake. Bit 13 is byte 1 shifted right by 2.
uint32_t ReferenceBit(const std::vector<uint8_t>& row, uint32_t k) { return (row[k / 8] >> (7 - k % 8)) & 1u; }

TEST(RowBits, ReadsFieldsOfAKnownRow) {
  // Bytes 0xA5 0x3C 0xF0 0x0F 0x81: bits 10100101 00111100 11110000 00001111 10000001.
  const uint8_t row[] = {0xA5, 0x3C, 0xF0, 0x0F, 0x81, 0x00};
  // {4, 8} takes the low half of 0xA5 and the high half of 0x3C, giving 0x53. {7, 32} spans five
  // bytes, the most a field can touch, and {20, 0} covers the zero width.
  struct Case {
    uint32_t offset, width, value;
  } cases[] = {{0, 1, 1},        {1, 1, 0},         {0, 8, 0xA5},     {4, 8, 0x53},
               {3, 7, 0x14},     {13, 7, 0x4F},     {0, 32, 0xA53CF00F}, {7, 32, 0x9E7807C0},
               {33, 7, 0x01},    {20, 0, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(tdb::ReadRowBits(row, c.offset, c.width), c.value) << c.offset << "/" << c.width;
}

TEST(RowBits, WritesAtOddOffsetsChangeExactlyTheFieldsBits) {
  std::mt19937 rng(59);
  for (int trial = 0; trial < 2000; ++trial) {
    std::vector<uint8_t> row(12);
    for (auto& b : row) b = static_cast<uint8_t>(rng());
    const std::vector<uint8_t> before = row;
    const uint32_t width = 1 + rng() % 32;
    // The row has 96 bits, so the last start allowed puts the field's end on bit 95; for width 32
    // the offsets run from 0 to 64.
    const uint32_t offset = rng() % (96 - width + 1);
    const uint32_t value = static_cast<uint32_t>(rng());
    tdb::WriteRowBits(row.data(), offset, width, value);
    for (uint32_t k = 0; k < 96; ++k) {
      // The field's first bit is bit width - 1 of the value. The value has 32 random bits, so
      // those above the width must be dropped.
      const uint32_t want = (k >= offset && k < offset + width)
                                ? (value >> (width - 1 - (k - offset))) & 1u
                                : ReferenceBit(before, k);
      ASSERT_EQ(ReferenceBit(row, k), want) << "bit " << k << " of field " << offset << "/" << width;
    }
    // Width 32 has its own case because shifting a 32-bit 1 by 32 is undefined.
    const uint32_t mask = width == 32 ? 0xFFFFFFFFu : (1u << width) - 1u;
    ASSERT_EQ(tdb::ReadRowBits(row.data(), offset, width), value & mask);
  }
}

TEST(RowBits, ColumnReaderAgreesWithTheFieldReaderUpToTheRowEnd) {
  std::mt19937 rng(12);
  std::vector<uint8_t> rows(10 * 7);
  for (auto& b : rows) b = static_cast<uint8_t>(rng());
  for (uint32_t width = 1; width <= 32; ++width) {
    for (uint32_t offset = 0; offset + width <= 56; ++offset) {
      // Both read paths are met: a field starting in byte 3 can use the 32-bit load (3 + 4 = 7),
      // one starting in byte 4 can't.
      const tdb::RowFieldReader reader(offset, width, 7);  // 7-byte rows: the end is near
      for (uint32_t r = 0; r < 10; ++r)
        ASSERT_EQ(reader.Read(&rows[7 * r]), tdb::ReadRowBits(&rows[7 * r], offset, width))
            << offset << "/" << width << " row " << r;
      // Fewer rows than the reader's batch of eight, exactly eight, and
      // eight with a tail.
      for (uint32_t count : {0u, 7u, 8u, 10u}) {
        uint32_t r = 0;
        reader.ForEachRow(rows.data(), count, 7, [&](uint32_t v) {
          // A failed ASSERT leaves only the lambda and skips ++r, so the count check below fails
          // too.
          ASSERT_EQ(v, tdb::ReadRowBits(&rows[7 * r], offset, width)) << offset << "/" << width;
          ++r;
        });
        ASSERT_EQ(r, count);
      }
    }
  }
}

TEST(RowBits, KnownWriteAtAnOddOffset) {
  uint8_t row[3] = {0xFF, 0x00, 0xFF};
  tdb::WriteRowBits(row, 5, 7, 0x55);  // 1010101 into bits 5..11
  EXPECT_EQ(row[0], 0xFD);  // 11111 101
  EXPECT_EQ(row[1], 0x50);  // 0101 0000
  EXPECT_EQ(row[2], 0xFF);
}

}  // namespace
