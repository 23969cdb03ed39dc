/*
 * Runs PrepareIndexBuffer against a small guest memory and a host vector standing in for the
 * upload buffer. The tests read the uploaded indices back and check reuse, empty lists and both
 * kinds of failure. Cache, arena and scratch belong to the fixture, so calls within one test build
 * on each other.
 */
#include "gpu/draw/index_buffer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/log_capture.h"

namespace {

constexpr uint32_t kBase = 0x00300000;

class IndexBuffers : public ::testing::Test {
 protected:
  // 256 bytes of guest memory hold 64 32-bit indices.
  IndexBuffers() : memory_(kBase, 256), upload_(4096, 0) { arena_.mapped = upload_.data(); }

  DrawPacket Packet(uint32_t primitive, uint32_t count, uint32_t source = 0) {
    DrawPacket p;
    p.primitive_type = primitive;
    p.index_count = count;
    p.source_select = source;
    p.index_base = kBase;
    p.index_32bit = true;
    p.index_endian = 0;
    return p;
  }
  void Put(uint32_t i, uint32_t value) { std::memcpy(memory_.at(kBase + 4 * i), &value, 4); }
  bool Prepare(const DrawPacket& p, bool expand, IndexInfo* info, bool* full) {
    return PrepareIndexBuffer(p, expand, memory_, arena_, cache_, &scratch_, info, full);
  }
  std::vector<uint32_t> Uploaded(const IndexInfo& info) {
    std::vector<uint32_t> out(info.count);
    std::memcpy(out.data(), upload_.data() + info.offset, 4 * out.size());
    return out;
  }

  BufferPhysicalMemory memory_;
  std::vector<uint8_t> upload_;
  UploadArena arena_;
  IndexBufferCache cache_;
  std::vector<uint32_t> scratch_;
};

TEST_F(IndexBuffers, FanIsExpandedUploadedAndReused) {
  for (uint32_t i = 0; i < 5; ++i) Put(i, 40 - i);
  IndexInfo info;
  // Starts true to show that the call clears it.
  bool full = true;
  ASSERT_TRUE(Prepare(Packet(5, 5), true, &info, &full));
  EXPECT_FALSE(full);
  // Five fan indices make three triangles, hence nine indices.
  EXPECT_EQ(info.count, 9u);
  EXPECT_EQ(info.largest, 40u);
  EXPECT_EQ(Uploaded(info), (std::vector<uint32_t>{40, 39, 38, 40, 38, 37, 40, 37, 36}));
  const uint64_t used = arena_.used;
  IndexInfo again;
  ASSERT_TRUE(Prepare(Packet(5, 5), true, &again, &full));
  EXPECT_EQ(again.offset, info.offset);
  EXPECT_EQ(arena_.used, used) << "the same list is uploaded once";
  // The key hashes the index words, so one changed word misses the cache and uploads again.
  Put(4, 7);
  ASSERT_TRUE(Prepare(Packet(5, 5), true, &again, &full));
  EXPECT_NE(again.offset, info.offset) << "changed indices make a new list";
  EXPECT_EQ(again.offset % 16, 0u);
}

TEST_F(IndexBuffers, AutoIndicesAndEmptyLists) {
  IndexInfo info;
  bool full = false;
  ASSERT_TRUE(Prepare(Packet(13, 6, 2), true, &info, &full));
  EXPECT_EQ(Uploaded(info), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3})) << "one quad of six indices";
  // Indices 4 and 5 belong to no whole quad, yet the largest is taken before expansion.
  EXPECT_EQ(info.largest, 5u);
  ASSERT_TRUE(Prepare(Packet(5, 2, 2), true, &info, &full));
  EXPECT_EQ(info.count, 0u) << "a fan of two indices draws nothing";
  EXPECT_EQ(info.offset, 0u);
}

TEST_F(IndexBuffers, UnreadableIndicesAndAFullBuffer) {
  IndexInfo info;
  bool full = true;
  EXPECT_FALSE(Prepare(Packet(4, 3, 1), false, &info, &full)) << "source select 1";
  EXPECT_FALSE(full);
  // 65 indices need 260 bytes, four more than are mapped.
  EXPECT_FALSE(Prepare(Packet(4, 65, 0), false, &info, &full)) << "past the mapped indices";
  EXPECT_FALSE(full);

  testkit::LogCapture log;
  // Eight bytes remain, while three indices need 12. The allocation fails before any copy, so the
  // offset beyond the 4096-byte vector is never written.
  arena_.used = kUploadBufferBytes - 8;
  EXPECT_FALSE(Prepare(Packet(4, 3, 2), false, &info, &full));
  EXPECT_TRUE(full);
  // Six indices make a different key, and this second failure must not log again.
  EXPECT_FALSE(Prepare(Packet(4, 6, 2), false, &info, &full));
  EXPECT_EQ(log.Count("host render: upload buffer full this frame"), 1u) << "once a frame";
}

}  // namespace
