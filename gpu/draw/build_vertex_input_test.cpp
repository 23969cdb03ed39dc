// The vertex input of a created shader and its loaded (patched) microcode:
// fetch matching, element words, slots, formats and the refusals.
#include "gpu/draw/build_vertex_input.h"

#include <gtest/gtest.h>

#include "tests/support/log_capture.h"

namespace {

// a0 of a fetch into register `reg` through constant 3c + s.
uint32_t A0(uint32_t reg, uint32_t c = 0, uint32_t s = 0) { return reg << 12 | c << 20 | s << 25; }
// a1 with selects x y z w (octal digits from x up), a format and flags.
uint32_t A1(uint32_t selects, uint32_t format, uint32_t flags = 0) { return selects | format << 16 | flags; }
// The offset is signed and cut to 23 bits above the stride byte, so A2(5, 4) is 0x405. A stride
// above 255 would spill into the offset.
uint32_t A2(uint32_t stride, int32_t offset) { return stride | (static_cast<uint32_t>(offset) & 0x7FFFFF) << 8; }

// Octal 03210 is 0x688: three bits per component with x lowest, the same form the tests expect in
// the low 12 bits of an element word. The other two are flag bits of a1.
constexpr uint32_t kXyzw = 03210, kMini = 1u << 30, kSigned = 1u << 12;

// Each fetch is given as usage, semantic index and instruction number; instruction n starts at
// word 3n of the microcode. The rest of the description keeps its defaults.
ShaderDesc Shader(std::vector<uint32_t> created, std::vector<VertexFetch> fetches) {
  ShaderDesc d;
  d.microcode = std::move(created);
  d.vertex_fetches = std::move(fetches);
  return d;
}

// Three zero words stand before the fetches, which are therefore instructions 1 to 4. Offsets and
// strides are dwords in the microcode and bytes in the result: stride 5 becomes 20 and offset 4
// becomes 16.
TEST(VertexInputBuild, ElementsSlotsFormatsAndHash) {
  // Position (float4) and a normal (8_8_8_8 signed, raw) in one buffer of
  // 5 dwords, then texture coordinates by a mini fetch, then a colour from
  // constant 4 (c = 1, s = 1).
  const std::vector<uint32_t> code = {0, 0, 0,
                                      A0(0), A1(kXyzw, 38), A2(5, 0),
                                      A0(1), A1(kXyzw, 6, kSigned), A2(5, 4),
                                      A0(2), A1(07710, 37, kMini), A2(0, 2),
                                      A0(3, 1, 1), A1(kXyzw, 6), A2(1, 0)};
  const ShaderDesc d = Shader(code, {{0, 0, 1}, {3, 0, 2}, {5, 1, 3}, {10, 0, 4}});
  VertexInput in;
  ASSERT_TRUE(MakeVertexInput(d, code, &in));
  ASSERT_EQ(in.elements.size(), 4u);
  EXPECT_EQ(in.elements[0].semantic, "POSITION");
  EXPECT_EQ(in.elements[0].host_format, 2u);
  EXPECT_EQ(in.elements[1].semantic, "NORMAL");
  EXPECT_EQ(in.elements[1].host_format, 30u) << "raw usages pass unsigned integers";
  EXPECT_EQ(in.elements[1].offset, 16u);
  EXPECT_EQ(in.elements[2].semantic, "TEXCOORD");
  EXPECT_EQ(in.elements[2].semantic_index, 1u);
  EXPECT_EQ(in.elements[2].slot, 0u) << "a mini fetch keeps the previous constant";
  EXPECT_EQ(in.elements[2].offset, 8u);
  EXPECT_EQ(in.elements[3].semantic, "COLOR");
  EXPECT_EQ(in.elements[3].host_format, 28u);
  EXPECT_EQ(in.elements[3].slot, 1u);
  // Constant c = 1, s = 1 is fetch slot 3 * 1 + 1 = 4, which becomes host slot 1 because host
  // slots are packed. The mini fetch carries stride 0, yet slot 0 must keep its 20 bytes.
  EXPECT_EQ(in.fetch_slots, (std::vector<uint32_t>{0, 4}));
  EXPECT_EQ(in.strides, (std::vector<uint32_t>{20, 4}));
  EXPECT_FALSE(in.replicate);
  EXPECT_EQ(in.element_words[0], 0x688u);
  EXPECT_EQ(in.element_words[1], 0x688u | 4u << 12) << "8_8_8_8 signed";
  EXPECT_NE(in.layout_hash, 0u);

  // A non-plain index operand replicates the vertices.
  std::vector<uint32_t> replicated = code;
  // Word 3 is a0 of instruction 1. Setting bit 5 leaves the register, constant, format and offset
  // alone, so the layout hash must not move.
  replicated[3] |= 1u << 5;
  VertexInput r;
  ASSERT_TRUE(MakeVertexInput(d, replicated, &r));
  EXPECT_TRUE(r.replicate);
  EXPECT_EQ(r.layout_hash, in.layout_hash) << "the layout is the same";
}

// The two microcodes differ in the selects only, so the low 12 bits tell which one was read: 00123
// is 0x53, while the created shader still holds 0x688.
TEST(VertexInputBuild, PatchedSwizzleComesFromTheActiveMicrocode) {
  const std::vector<uint32_t> created = {0, 0, 0, A0(0), A1(kXyzw, 38), A2(4, 0)};
  std::vector<uint32_t> active = created;
  active[4] = A1(00123, 38);  // w z y x
  VertexInput in;
  ASSERT_TRUE(MakeVertexInput(Shader(created, {{0, 0, 1}}), active, &in));
  EXPECT_EQ(in.element_words[0] & 0xFFF, 00123u);
}

// Both fetches are usage 5, index 0 and read the same data, into r0 and r1, so the host layout
// needs that element and its slot just once.
TEST(VertexInputBuild, TwoFetchesOfOneUsageAddOneElement) {
  const std::vector<uint32_t> code = {0, 0, 0, A0(0), A1(kXyzw, 38), A2(4, 0), A0(1), A1(kXyzw, 38), A2(4, 0)};
  VertexInput in;
  ASSERT_TRUE(MakeVertexInput(Shader(code, {{5, 0, 1}, {5, 0, 2}}), code, &in));
  EXPECT_EQ(in.elements.size(), 1u);
  EXPECT_EQ(in.slots.size(), 1u);
}

// Matching by instruction number alone would make instruction 1 the position. The elements follow
// the loaded order, so the normal comes first although the created list names it second.
TEST(VertexInputBuild, FetchesMatchBySignatureWhenThePatchReorders) {
  // Created: position into r0 at 1, normal into r1 at 2. Loaded: the
  // instructions exchanged, so instruction 1 writes r1.
  const std::vector<uint32_t> created = {0, 0, 0, A0(0), A1(kXyzw, 38), A2(8, 0), A0(1), A1(07210, 57), A2(8, 4)};
  const std::vector<uint32_t> active = {0, 0, 0, A0(1), A1(07210, 57), A2(8, 4), A0(0), A1(kXyzw, 38), A2(8, 0)};
  VertexInput in;
  ASSERT_TRUE(MakeVertexInput(Shader(created, {{0, 0, 1}, {3, 0, 2}}), active, &in));
  ASSERT_EQ(in.elements.size(), 2u);
  EXPECT_EQ(in.elements[0].semantic, "NORMAL");
  EXPECT_EQ(in.elements[0].host_format, 7u) << "32_32_32_FLOAT, raw";
  EXPECT_EQ(in.elements[1].semantic, "POSITION");
}

TEST(VertexInputBuild, Refusals) {
  testkit::LogCapture log;
  const std::vector<uint32_t> created = {0, 0, 0, A0(0), A1(kXyzw, 38), A2(4, 0)};
  VertexInput in;
  std::vector<uint32_t> not_fetch = created;
  // A0 leaves the low bits zero, which marks a vertex fetch; a 1 there makes the word another kind
  // of instruction.
  not_fetch[3] |= 1;
  EXPECT_FALSE(MakeVertexInput(Shader(created, {{0, 0, 1}}), not_fetch, &in));
  EXPECT_EQ(log.Count("host render: vertex input at 1 is not a vertex fetch"), 1u);
  std::vector<uint32_t> odd_format = created;
  odd_format[4] = A1(kXyzw, 12);
  EXPECT_FALSE(MakeVertexInput(Shader(created, {{0, 0, 1}}), odd_format, &in));
  // The same failure again: the build is refused each time, but the log line may appear only once.
  EXPECT_FALSE(MakeVertexInput(Shader(created, {{0, 0, 1}}), odd_format, &in));
  EXPECT_EQ(log.Count("host render: vertex format 12 not supported yet"), 1u) << "once";
  // The microcode has six words, and instruction 2 would need words 6 to 8.
  EXPECT_FALSE(MakeVertexInput(Shader(created, {{0, 0, 2}}), created, &in)) << "past the microcode";
}

TEST(VertexInputBuild, FormatAndDecodeTables) {
  struct Case {
    uint32_t format;
    bool raw, is_signed, integer;
    uint32_t host;
  } cases[] = {
      {6, false, false, false, 28}, {6, false, true, false, 31}, {25, false, true, true, 38},
      {25, false, false, true, 36}, {25, false, true, false, 37}, {26, true, true, false, 12},
      {57, false, false, false, 6}, {7, false, false, false, 41}, {12, false, false, false, 0},
  };
  // The results are DXGI numbers. Format 25 shows both flags at work: 37 is signed normalized, 38
  // signed integer and 36 unsigned integer. With raw set the sign is ignored, so format 26 gives
  // the unsigned integer format 12 although it is signed.
  for (const Case& c : cases)
    EXPECT_EQ(VertexHostFormat(c.format, c.raw, c.is_signed, c.integer), c.host) << c.format;
  // The kind depends on the usage as well as the format: signed format 6 gives 0 under usage 5
  // here, but 4 under usage 3 in the first test.
  EXPECT_EQ(VertexDecodeKind(2, 31, false), 8u);
  EXPECT_EQ(VertexDecodeKind(2, 6, false), 10u);
  EXPECT_EQ(VertexDecodeKind(2, 38, false), 0u);
  EXPECT_EQ(VertexDecodeKind(3, 7, true), 2u);
  EXPECT_EQ(VertexDecodeKind(6, 17, false), 9u);
  EXPECT_EQ(VertexDecodeKind(5, 6, true), 0u);
  // Usage 20 shares its semantic name with usage 0.
  EXPECT_STREQ(VertexSemanticName(20), "POSITION");
  EXPECT_STREQ(VertexSemanticName(10), "COLOR");
}

}  // namespace
