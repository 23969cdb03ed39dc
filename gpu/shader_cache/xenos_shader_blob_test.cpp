/*
 * Checks the blob reader against blobs built by the test writer: the decoded fields of vertex and
 * pixel shaders, the cap on fetches, and the refusal of ranges outside the blob. Each refusal case
 * patches one field of a blob that is otherwise accepted, so the failure can be traced to that
 * field.
 */
#include "gpu/shader_cache/xenos_shader_blob.h"

#include <gtest/gtest.h>

#include "tests/support/xenos_blob_writer.h"

namespace {

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Writes in the blob's own byte order; the string must already reach at + 4.
void SetBe32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * (3 - i)));
}

TEST(XenosShaderBlob, VertexBlobGivesMicrocodeFetchesAndSamplers) {
  testkit::XenosBlobFields fields;
  fields.vertex = true;
  fields.microcode = {0x11111111, 0x22222222, 0x33333333, 0xC8000000, 0, 0x02000000};
  fields.fetches = {{0, 0, 1}, {5, 2, 7}};
  // The reader has to step over these three words, 12 bytes, to reach the first fetch.
  fields.skip_words = 3;
  fields.samplers = {{14, 4}, {2, 1}};
  const std::string blob = testkit::MakeXenosShaderBlob(fields);
  ASSERT_TRUE(HasXenosBlobMagic(Bytes(blob)));
  ASSERT_EQ(XenosBlobSize(Bytes(blob)), blob.size());
  XenosShaderBlob r;
  ASSERT_TRUE(ReadXenosShaderBlob(Bytes(blob), blob.size(), &r));
  EXPECT_FALSE(r.pixel);
  EXPECT_EQ(r.microcode, fields.microcode);
  ASSERT_EQ(r.vertex_fetches.size(), 2u);
  EXPECT_EQ(r.vertex_fetches[1].usage, 5u);
  EXPECT_EQ(r.vertex_fetches[1].usage_index, 2u);
  EXPECT_EQ(r.vertex_fetches[1].instruction, 7u);
  // Sampler record (14, 4) marks 14 and 15 only; vertex samplers sit at bit 16.
  EXPECT_EQ(r.texture_mask, (1u << 30) | (1u << 31) | (1u << 18));
}

TEST(XenosShaderBlob, PixelSamplersAndFetchLimit) {
  testkit::XenosBlobFields pixel;
  pixel.microcode = {1, 2, 3};
  pixel.samplers = {{0, 2}};
  const std::string p = testkit::MakeXenosShaderBlob(pixel);
  XenosShaderBlob r;
  ASSERT_TRUE(ReadXenosShaderBlob(Bytes(p), p.size(), &r));
  EXPECT_TRUE(r.pixel);
  // A record from register 0 with count 2 sets bits 0 and 1, since pixel samplers have no bit
  // offset.
  EXPECT_EQ(r.texture_mask, 3u);
  EXPECT_TRUE(r.vertex_fetches.empty());
  testkit::XenosBlobFields many;
  many.vertex = true;
  many.microcode = {1, 2, 3};
  // Forty fetches exceed the cap of 32. Numbering them by instruction lets the last check show
  // that the first 32 are kept in order.
  for (uint32_t i = 0; i < 40; ++i) many.fetches.push_back({0, 0, i});
  const std::string v = testkit::MakeXenosShaderBlob(many);
  // Reuses r: a successful read replaces the whole record, so nothing of the pixel shader remains
  // in it.
  ASSERT_TRUE(ReadXenosShaderBlob(Bytes(v), v.size(), &r));
  EXPECT_EQ(r.vertex_fetches.size(), 32u);
  EXPECT_EQ(r.vertex_fetches[31].instruction, 31u);
}

// Offsets that point past the blob give no record.
TEST(XenosShaderBlob, OffsetsOutsideTheBlobAreRefused) {
  testkit::XenosBlobFields fields;
  fields.vertex = true;
  fields.microcode = {1, 2, 3};
  fields.fetches = {{0, 0, 0}};
  fields.samplers = {{0, 1}};
  const std::string good = testkit::MakeXenosShaderBlob(fields);
  // Start of the shader-info block with one sampler: 32 header bytes, 4 before the table, 20 of
  // table and 20 for the single constant record, 76 in all.
  const uint32_t info = 32 + 4 + 20 + 20;
  // The record count of 200 stays under the reader's cap of 256, so it is not cut, and 200 records
  // of 20 bytes need 4000 bytes, far more than this blob has.
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
  } cases[] = {
      {"shader-info block", 24, 0xFFFFFFF0},
      {"microcode offset", info, 0x7FFFFFFF},
      {"microcode size", info + 4, 0x40000},
      {"fetch skip", info + 24, 0x3FFFFFFF},
      {"constant-table block", 16, 0xFFFFFFFF},
      {"first constant record", 32 + 4 + 16, 0xFFFFFF00},
      {"constant record count", 32 + 4 + 12, 200},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so earlier patches do not add up.
    std::string bad = good;
    SetBe32(bad, c.at, c.value);
    EXPECT_FALSE(ReadXenosShaderBlob(Bytes(bad), bad.size(), nullptr)) << c.what;
  }
  EXPECT_TRUE(ReadXenosShaderBlob(Bytes(good), good.size(), nullptr));
  // The length passed is four bytes short of the header's sum, which is refused before an offset
  // is followed.
  EXPECT_FALSE(ReadXenosShaderBlob(Bytes(good), good.size() - 4, nullptr)) << "sizes disagree";
}

}  // namespace
