#include "gpu/draw/vertex_upload.h"

#include <gtest/gtest.h>

#include <cstring>

#include "gpu/draw/skip_draw.h"
#include "gpu/gpu_endian.h"

namespace {

constexpr uint32_t kBase = 0x00200000;

uint32_t Word0(uint32_t physical) { return physical | 3; }  // type 3: vertex
uint32_t Word1(uint32_t dwords, uint32_t endian) { return dwords << 2 | endian; }

// Big-endian words 0, 1, 2, ... as the guest stores them.
void FillBigEndian(BufferPhysicalMemory& m, uint32_t dwords) {
  for (uint32_t i = 0; i < dwords; ++i) {
    const uint32_t be = __builtin_bswap32(i);
    std::memcpy(m.at(kBase + 4 * i), &be, 4);
  }
}

uint32_t WordAt(const std::vector<uint8_t>& upload, size_t byte) {
  uint32_t w;
  std::memcpy(&w, upload.data() + byte, 4);
  return w;
}

TEST(VertexUpload, BadBuffersAndFarIndicesAreSkipped) {
  BufferPhysicalMemory memory(kBase, 4096);
  struct Case {
    const char* what;
    uint32_t w0, w1, stride, largest;
    uint64_t skip;
  } cases[] = {
      {"no dwords", Word0(kBase), Word1(0, 2), 16, 2, kSkipVertexBuffer},
      {"too many dwords", Word0(kBase), Word1(kMaxVertexDwords + 1, 2), 16, 2, kSkipVertexBuffer},
      {"unmapped", Word0(0x01000000), Word1(16, 2), 16, 2, kSkipVertexBuffer},
      {"end past the mapping", Word0(kBase + 4000), Word1(32, 2), 16, 2, kSkipVertexBuffer},
      {"far index past the end", Word0(kBase), Word1(1024, 2), 16, 1048576, kSkipVertexIndexRange},
      {"index just short of far", Word0(kBase), Word1(1024, 2), 16, 1048575, 0},
      {"whole buffer", Word0(kBase), Word1(1024, 2), 16, 255, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlanVertexUpload(c.w0, c.w1, c.stride, false, c.largest, memory).skip, c.skip) << c.what;
  }
}

TEST(VertexUpload, LargestBufferIsTaken) {
  BufferPhysicalMemory memory(kBase, 4 * size_t{kMaxVertexDwords});
  const VertexUploadPlan plan = PlanVertexUpload(Word0(kBase), Word1(kMaxVertexDwords, 2), 16, false, 3, memory);
  EXPECT_EQ(plan.skip, 0u);
  EXPECT_EQ(plan.upload_size, 4 * kMaxVertexDwords);
}

// 1000 vertices of 16 bytes drawn with indices up to 20000: two chunks of
// 16384 vertices, so index 16385 reads vertex 1.
TEST(VertexUpload, IndicesPastTheBufferReadItsStartAgain) {
  BufferPhysicalMemory memory(kBase, 16000);
  FillBigEndian(memory, 4000);
  const VertexUploadPlan plan = PlanVertexUpload(Word0(kBase), Word1(4000, 2), 16, false, 20000, memory);
  ASSERT_EQ(plan.skip, 0u);
  EXPECT_EQ(plan.chunks, 2u);
  EXPECT_EQ(plan.upload_size, 16384u * 16 + 16000);
  std::vector<uint8_t> upload(plan.upload_size, 0xEE);
  std::vector<uint32_t> scratch;
  WriteVertexUpload(plan, 2, 16, memory, &scratch, upload.data());
  EXPECT_EQ(WordAt(upload, 16385u * 16), 4u) << "vertex 1, first word";
  EXPECT_EQ(WordAt(upload, 16385u * 16 + 12), 7u);
  EXPECT_EQ(WordAt(upload, 999u * 16), 3996u);
  EXPECT_EQ(upload[16000], 0xEE) << "the rest of a chunk is not written";
  // Without indices past the end the buffer is uploaded once.
  const VertexUploadPlan once = PlanVertexUpload(Word0(kBase), Word1(4000, 2), 16, false, 999, memory);
  EXPECT_EQ(once.chunks, 1u);
  EXPECT_EQ(once.upload_size, 16000u);
}

TEST(VertexUpload, ReplicatedFetchesRepeatEachVertexFourTimes) {
  BufferPhysicalMemory memory(kBase, 64);
  FillBigEndian(memory, 7);  // three whole vertices of 8 bytes and a partial one
  const VertexUploadPlan plan = PlanVertexUpload(Word0(kBase), Word1(7, 2), 8, true, 40000, memory);
  ASSERT_EQ(plan.skip, 0u);
  EXPECT_EQ(plan.copies, 4u);
  EXPECT_EQ(plan.chunks, 1u);
  EXPECT_EQ(plan.upload_size, 4u * 28);
  std::vector<uint8_t> upload(plan.upload_size, 0xEE);
  std::vector<uint32_t> scratch;
  WriteVertexUpload(plan, 2, 8, memory, &scratch, upload.data());
  for (uint32_t v = 0; v < 3; ++v)
    for (uint32_t c = 0; c < 4; ++c) {
      EXPECT_EQ(WordAt(upload, (4 * v + c) * 8), 2 * v) << v << " " << c;
      EXPECT_EQ(WordAt(upload, (4 * v + c) * 8 + 4), 2 * v + 1) << v << " " << c;
    }
  EXPECT_EQ(upload[96], 0xEE) << "the partial vertex is not copied";
}

TEST(VertexUpload, EndianModes) {
  const uint8_t bytes[4] = {0x11, 0x22, 0x33, 0x44};
  const uint32_t expected[4] = {0x44332211, 0x33441122, 0x11223344, 0x22114433};
  for (uint32_t mode = 0; mode < 4; ++mode) {
    uint32_t out = 0;
    ConvertVertexWords(bytes, 1, mode, &out);
    EXPECT_EQ(out, expected[mode]) << mode;
  }
  // Runs of eight, four and single words give the same as the word rule.
  std::vector<uint8_t> many(4 * 15);
  for (size_t i = 0; i < many.size(); ++i) many[i] = static_cast<uint8_t>(i * 37 + 1);
  for (uint32_t mode = 0; mode < 4; ++mode) {
    std::vector<uint32_t> out(15);
    ConvertVertexWords(many.data(), 15, mode, out.data());
    for (uint32_t i = 0; i < 15; ++i) {
      uint32_t raw;
      std::memcpy(&raw, many.data() + 4 * i, 4);
      EXPECT_EQ(out[i], GpuEndianSwap(raw, mode)) << mode << " " << i;
    }
  }
}

}  // namespace
