// The draw capture's records, read back by a reader of the file layout.
#include "gpu/diagnostics/draw_capture_records.h"

#include <gtest/gtest.h>

namespace {

// Reads one draw record at `at`; false when the words don't hold one.
struct ReadDraw {
  uint32_t stamp = 0, prim = 0, count = 0, base = 0, mode = 0, colour = 0, depth = 0;
  uint64_t vs = 0, ps = 0;
  uint32_t textures[32] = {};
  std::vector<CaptureElement> elements;
  std::vector<CaptureSlot> slots;
  std::vector<uint32_t> constants, indices;
};
// The caller gives index_count because the layout stores no count directly before the indices. The
// record must be the last one in w, since success requires it to end exactly where w ends.
bool ReadDrawRecord(const std::vector<uint32_t>& w, size_t at, size_t index_count, ReadDraw& d) {
  // 45 words are the 12 fixed ones, 32 texture words and the element count. The parts after them
  // are read by their counts without another bounds check.
  if (at + 45 > w.size() || w[at] != kDrawRecordMagic) return false;
  d.stamp = w[at + 1];
  d.vs = uint64_t{w[at + 2]} << 32 | w[at + 3];
  d.ps = uint64_t{w[at + 4]} << 32 | w[at + 5];
  d.prim = w[at + 6];
  d.count = w[at + 7];
  d.base = w[at + 8];
  d.mode = w[at + 9];
  d.colour = w[at + 10];
  d.depth = w[at + 11];
  for (uint32_t i = 0; i < 32; ++i) d.textures[i] = w[at + 12 + i];
  // 12 + 32 = 44 is the place of the element count.
  size_t p = at + 44;
  const uint32_t e = w[p++];
  for (uint32_t i = 0; i < e; ++i, p += 5) d.elements.push_back({w[p], w[p + 1], w[p + 2], w[p + 3], w[p + 4]});
  const uint32_t s = w[p++];
  for (uint32_t i = 0; i < s; ++i, p += 4) d.slots.push_back({w[p], w[p + 1], w[p + 2], w[p + 3]});
  d.constants.assign(w.begin() + p, w.begin() + p + 1024);
  p += 1024;
  d.indices.assign(w.begin() + p, w.begin() + p + index_count);
  // A word too many or too few in the record makes this false.
  return p + index_count == w.size();
}

TEST(DrawCaptureRecords, BufferRecord) {
  std::vector<uint32_t> out;
  const uint32_t words[3] = {1, 2, 3};
  AppendBufferRecord(out, 0x10000003, words, 3);
  // The magic is spelled out here, so a changed constant in the header fails the test.
  EXPECT_EQ(out, (std::vector<uint32_t>{0x46554256, 0x10000003, 3, 1, 2, 3}));
}

TEST(DrawCaptureRecords, DrawRecordLayout) {
  CaptureDraw d;
  d.draw_stamp = 7;
  // All bytes of the two keys differ, so swapped halves or swapped keys can't go unnoticed.
  d.vertex_key = 0x1122334455667788ull;
  d.pixel_key = 0x99AABBCCDDEEFF00ull;
  d.primitive_type = 4;
  d.index_count = 3;
  d.index_base = 0x2000;
  d.edram_mode = 4;
  d.colour_info = 0x00020000;
  d.depth_control = 1;
  // Just one texture word is set; checking 5 and its neighbour 4 below shows a block shifted by
  // one.
  d.texture_words[5] = 0xABCDE000;
  d.elements = {{0, 0, 2, 0, 0}, {5, 1, 16, 0, 16}};
  d.slots = {{0x10000003, 12, 16, 2}};
  std::vector<uint32_t> constants(1024);
  // Different values per register let the check of the last one, 1023 * 3 = 3069, catch a
  // misplaced block.
  for (uint32_t i = 0; i < 1024; ++i) constants[i] = i * 3;
  d.vertex_constants = constants.data();
  d.indices = {0, 1, 2};
  std::vector<uint32_t> out;
  AppendDrawRecord(out, d);
  // Fixed part with element count 45, two elements of 5 words, slot count 1, one slot of 4, then
  // 1024 constants and 3 indices: 1087 words.
  ASSERT_EQ(out.size(), 45u + 10 + 1 + 4 + 1024 + 3);
  ReadDraw r;
  ASSERT_TRUE(ReadDrawRecord(out, 0, 3, r));
  EXPECT_EQ(out[0], 0x57415244u) << "DRAW";
  EXPECT_EQ(r.stamp, 7u);
  EXPECT_EQ(r.vs, d.vertex_key);
  EXPECT_EQ(r.ps, d.pixel_key);
  EXPECT_EQ(r.prim, 4u);
  EXPECT_EQ(r.count, 3u);
  EXPECT_EQ(r.base, 0x2000u);
  EXPECT_EQ(r.mode, 4u);
  EXPECT_EQ(r.colour, 0x00020000u);
  EXPECT_EQ(r.depth, 1u);
  EXPECT_EQ(r.textures[5], 0xABCDE000u);
  EXPECT_EQ(r.textures[4], 0u);
  ASSERT_EQ(r.elements.size(), 2u);
  EXPECT_EQ(r.elements[1].usage, 5u);
  EXPECT_EQ(r.elements[1].semantic_index, 1u);
  EXPECT_EQ(r.elements[1].host_format, 16u);
  EXPECT_EQ(r.elements[1].offset, 16u);
  ASSERT_EQ(r.slots.size(), 1u);
  EXPECT_EQ(r.slots[0].w0, 0x10000003u);
  EXPECT_EQ(r.slots[0].dwords, 12u);
  EXPECT_EQ(r.slots[0].stride, 16u);
  EXPECT_EQ(r.slots[0].endian, 2u);
  EXPECT_EQ(r.constants[1023], 1023u * 3);
  EXPECT_EQ(r.indices, (std::vector<uint32_t>{0, 1, 2}));
}

TEST(DrawCaptureRecords, UsagesByName) {
  const struct {
    const char* name;
    uint32_t usage;
  } cases[] = {{"POSITION", 0}, {"BLENDWEIGHT", 1}, {"NORMAL", 3}, {"TEXCOORD", 5}, {"COLOR", 10},
               {"SAMPLE", 13}, {"UNKNOWN", 0}};
  // UNKNOWN shares the answer 0 with POSITION, so callers can't tell an unknown name from that
  // usage.
  for (const auto& c : cases) EXPECT_EQ(DeclarationUsage(c.name), c.usage) << c.name;
}

}  // namespace
